// The speech-dispatcher module's reading of a message: SSML, then the punctuation and
// spelling modes, then the text in Windows-1251 for the front end.

#include <cstdlib>
#include <string_view>

#include "app/sd_kivo/speech_text.h"
#include "app/sd_kivo/ssml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    const std::vector<MessagePiece> pieces = read_ssml(message);
    if (pieces.empty()) {
        std::abort();
    }
    const PunctuationMode mode = static_cast<PunctuationMode>(size % 4);
    for (const MessagePiece& piece : pieces) {
        if (piece.text.size() > size || piece.mark.size() > size) {
            std::abort();
        }
        const std::string expanded = expand_for_speech(piece.text, mode, size % 3 == 0);
        const std::string text = front_end_text(expanded);
        // One byte a character: nothing dropped, so marks keep their places.
        if (text.size() > expanded.size() || text.find('\0') != std::string::npos) {
            std::abort();
        }
    }
    key_text(message.substr(0, 32));
    return 0;
}

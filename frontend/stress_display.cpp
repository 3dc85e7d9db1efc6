#include "frontend/stress_display.h"

#include "frontend/speak_utterance.h"
#include "frontend/text_buffer.h"
#include "frontend/word_stress.h"

namespace {

// Pieces small enough that their numbers and abbreviations written out still fit the front
// end's buffer, each ending before a space where there is one.
std::size_t piece_length(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return text.size();
    }
    const std::size_t space = text.rfind(' ', most);
    return space == std::string_view::npos || space == 0 ? most : space;
}

}  // namespace

std::string stressed_text(const SpeechEngine& engine, std::string_view text) {
    const int capacity = text_capacity(engine.text.max_text_length);
    const std::size_t most = static_cast<std::size_t>(std::max(capacity / 4, 1));
    std::string out;
    char readout[text_buffer_capacity];
    while (!text.empty()) {
        const std::size_t length = piece_length(text, most);
        if (read_out_utterance(engine, text.substr(0, length), readout, capacity)) {
            const std::string words = stressed_words(engine.text.stress, readout);
            out += !out.empty() && !words.empty() ? " " + words : words;
        }
        text.remove_prefix(length);
    }
    return out;
}

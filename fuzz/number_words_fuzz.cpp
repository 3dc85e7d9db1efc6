// The voice's number words file, then numbers of every form through the passes.

#include <cstdlib>
#include <cstring>

#include "front_end_checks.h"
#include "frontend/number_words.h"
#include "frontend/speak_utterance.h"
#include "fuzz_input.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    InputFile input = open_input_file(data, size);
    load_number_words(engine, input.path.c_str());
    close_input_file(input);

    // Cardinals with groups, a negative, a decimal, ordinals, a year, a date, digits in words.
    static const char sample[] =
        "999 999 999 999 1.500 -5 3,5 22-\xF0\xE8 3-\xF2\xE8 "
        "2026 \xE3. 22.12.2026 b2 4\xF5"
        "4 0012 123456789012345";
    require_normalized_in_bounds(engine, sample);
    speak_utterance(engine, sample);
    return 0;
}

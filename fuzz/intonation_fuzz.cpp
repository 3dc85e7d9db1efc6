// The voice's intonation file, then statements, questions and commas through the front end.

#include <cstdlib>

#include "front_end_checks.h"
#include "frontend/intonation.h"
#include "frontend/speak_utterance.h"
#include "fuzz_input.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    InputFile input = open_input_file(data, size);
    // The result is not looked at: the texts are planned whether or not the file was accepted.
    load_intonation(engine, input.path.c_str());
    close_input_file(input);

    // Windows-1251 bytes: a statement, a question with a comma, and an exclamation of ten
    // one-letter words.
    for (const char* text : {"\xE0\xE1\xE2 \xE2\xE2\xE0.", "\xE0\xE1, \xE2\xE2\xE0 \xE0?",
                             "\xE2 \xE0 \xE1 \xE2 \xE0 \xE1 \xE2 \xE0 \xE1 \xE2!"}) {
        plan_utterance(engine, text, require_ended_plan);
    }
    return 0;
}

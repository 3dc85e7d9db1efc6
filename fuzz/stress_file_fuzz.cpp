// The voice's stress file, then texts with and without written accents through the front end
// and the stress display.

#include "front_end_checks.h"
#include "frontend/speak_utterance.h"
#include "frontend/stress_display.h"
#include "frontend/stress_file.h"
#include "fuzz_input.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    InputFile input = open_input_file(data, size);
    load_stress(engine, input.path.c_str());
    close_input_file(input);

    for (const char* text :
         {"\xE0\xE1\xE2 \xE2\xE2\xE0.", "\xE0\x98\xE1 \x98\xE2\xE0\x98\x98 \xE0?",
          "\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2"
          "\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0\xE1\xE2\xE0"}) {
        plan_utterance(engine, text, require_ended_plan);
        stressed_text(engine, text);
    }
    engine.text.stress = Stress{};
    return 0;
}

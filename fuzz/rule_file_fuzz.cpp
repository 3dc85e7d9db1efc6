// One of the five letter-rule files, chosen at build time by KIVO_RULE_LOADER; then an
// utterance through the passes with that rule on.

#include <cstdlib>
#include <cstring>

#include "front_end_checks.h"
#include "frontend/rule_tables.h"
#include "frontend/speak_utterance.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = fuzz_engine();
    InputFile input = open_input_file(data, size);
    KIVO_RULE_LOADER(engine, input.path.c_str());
    close_input_file(input);

    engine.text.expansion_rule_on = 1;
    engine.text.letter_rule_on = 1;
    engine.text.space_rule_on = 1;
    engine.text.pair_rule_on = 1;
    engine.text.abbreviation_rule_on = 1;
    static const char sample[] =
        "\xE4\xEE\xE1\xFA\xF0 \xE4\xE5\xED, \xEA\xE0\xEA \xF1\xF2\xE5? "
        "\xE3-\xED \xE8 \xE4\xF0. 12 \xEB\xE2.";
    require_normalized_in_bounds(engine, sample);
    return 0;
}

// The unit table, then a match at every position of the input's own bytes.

#include <cstdlib>
#include <string>

#include "frontend/unit_table.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = fuzz_engine();
    InputFile input = open_input_file(data, size);
    load_unit_table(engine, input.path.c_str());
    close_input_file(input);

    // The count is checked first because the loop below trusts it as its bound.
    if (engine.text.units_count < 0 || engine.text.units_count > engine.text.unit_limit) {
        std::abort();
    }
    for (int i = 0; i < engine.text.units_count; ++i) {
        const UnitEntry& unit = engine.text.units[i];
        if (unit.length > unit_text_size || unit.code_count > unit_code_capacity) {
            std::abort();
        }
    }
    // The copy ends in a zero byte, which the raw input lacks, and the 200-byte cap limits the
    // cost of matching at every position.
    const std::string text(reinterpret_cast<const char*>(data), size < 200 ? size : 200);
    for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
        const int row = match_unit(engine, text.c_str(), pos);
        // The two lookups must pick the same row at each position, including those after a zero
        // byte inside the text. A negative row passes the range check; one at or past units_count
        // does not.
        if (row != match_unit_by_scan(engine, text.c_str(), pos) ||
            row >= engine.text.units_count) {
            std::abort();
        }
    }
    return 0;
}

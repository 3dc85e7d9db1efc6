/*
 * Turns text into sound codes in two steps: tokenize appends the codes of the unit match_unit
 * finds at each position, and copy_tokens_to_plan then copies them into the plan with their stress
 * marks. The -1 that ends the first list is what stops the second step.
 */
#include "frontend/tokenizer.h"

#include <cstring>

#include "frontend/unit_table.h"

bool tokenize(SpeechEngine& engine, const char* text) {
    constexpr int most_codes = token_capacity - 1;
    const int end = static_cast<int>(std::strlen(text));
    int count = 0;
    bool fits = true;
    // The terminator at end matches no unit, so the last step only moves past it.
    for (int pos = 0; pos <= end && fits;) {
        int u = match_unit(engine, text, pos);
        // A byte that begins no unit is passed over and yields no code.
        if (u < 0) {
            pos += 1;
            continue;
        }
        const UnitEntry& unit = engine.text.units[u];
        if (count + unit.code_count > most_codes) {
            fits = false;
            break;
        }
        std::memcpy(engine.buffers.token_codes + count, unit.codes,
                    unit.code_count * sizeof unit.codes[0]);
        count += unit.code_count;
        pos += unit.length;
    }
    engine.buffers.token_codes[count] = -1;
    return fits;
}

bool copy_tokens_to_plan(SpeechEngine& engine) {
    for (int k = 0; k < token_capacity; ++k) {
        // The last place is kept for the end mark, so a list that is too long leaves a shortened
        // but properly ended plan.
        if (k == plan_capacity - 1 && engine.buffers.token_codes[k] >= 0) {
            engine.buffers.plan[k] = -1;
            return false;
        }
        engine.buffers.plan[k] = engine.buffers.token_codes[k];
        engine.buffers.plan_stress[k] = engine.buffers.token_stress[k];
        if (engine.buffers.token_codes[k] < 0) {
            return true;
        }
    }
    return false;  // unreachable: tokenize always ends the list
}

/*
 * Carries the stress of each vowel letter onto the sound codes by walking the text again with
 * match_unit, while token follows the place where tokenize put each unit's codes. It changes
 * token_codes in place and fills token_stress beside them, so it has to run after tokenize and
 * before copy_tokens_to_plan, which copies both lists.
 */
#include "frontend/stressed_sounds.h"

#include <algorithm>
#include <cstring>

#include "frontend/unit_table.h"

namespace {

bool is_vowel(const Stress& stress, char byte) {
    // strchr also finds the list's own terminator, so NUL has to be ruled out first.
    return byte != '\0' && std::strchr(stress.vowels, byte) != nullptr;
}

int vowel_letters(const Stress& stress, const char* text) {
    int count = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        count += is_vowel(stress, *c) ? 1 : 0;
    }
    return count;
}

bool is_vowel_sound(const Stress& stress, int code) {
    const std::int16_t* end = stress.vowel_sounds + stress.vowel_sound_count;
    return std::find(stress.vowel_sounds, end, code) != end;
}

std::int16_t reduced(const Stress& stress, std::int16_t code) {
    for (int k = 0; k < stress.reduce_count; ++k) {
        // An entry with a negative target is passed over, and a later one for the same code may
        // still apply.
        if (stress.reduce_from[k] == code && stress.reduce_to[k] >= 0) {
            return stress.reduce_to[k];
        }
    }
    return code;
}

}  // namespace

void mark_stressed_sounds(SpeechEngine& engine, const char* text, const VowelStress& vowels) {
    TextTables& tables = engine.text;
    const Stress& stress = tables.stress;
    // Cleared before the count is compared, so the early return leaves no marks from a former
    // text.
    std::fill(std::begin(engine.buffers.token_stress), std::end(engine.buffers.token_stress), stress_none);
    if (vowel_letters(stress, text) != vowels.count) {
        return;
    }
    const int end = static_cast<int>(std::strlen(text));
    int token = 0;
    int vowel = 0;
    // The same walk as the tokenizer's, so each unit's codes are found where it put them.
    for (int pos = 0; pos < end;) {
        const int u = match_unit(engine, text, pos);
        if (u < 0) {
            pos += 1;
            continue;
        }
        const UnitEntry& unit = tables.units[u];
        std::uint8_t mark = stress_none;
        for (int k = 0; k < unit.length; ++k) {
            if (is_vowel(stress, text[pos + k])) {
                mark = std::max(mark, vowels.marks[vowel++]);
            }
        }
        // tokenize stops once its list is full, but this walk runs to the end of the text; the
        // bound keeps its writes inside the arrays.
        for (int k = 0; k < unit.code_count && token + k < token_capacity; ++k) {
            std::int16_t& code = engine.buffers.token_codes[token + k];
            if (mark != stress_none && is_vowel_sound(stress, code)) {
                const std::int16_t spoken =
                    mark == stress_unstressed ? reduced(stress, code) : code;
                // With a rule from 5 to 9, an unstressed 5 becomes 9 marked stress_reduced;
                // without one it stays 5 and keeps stress_unstressed.
                engine.buffers.token_stress[token + k] =
                    spoken != code ? static_cast<std::uint8_t>(stress_reduced) : mark;
                code = spoken;
            }
        }
        token += unit.code_count;
        pos += unit.length;
    }
}

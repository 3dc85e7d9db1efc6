#pragma once
// The voice's text tables: what the front end reads a text with. The front end's loaders fill
// them and its passes read them; the engine only carries them with the voice and reads the
// configuration's names and switches for them.

#include <cstdint>

#include "engine/atomic_setting.h"
#include "engine/voice_extensions.h"
#include "engine/voice_path.h"

inline constexpr int unit_capacity = 540;
inline constexpr int large_unit_capacity = 3000;  // with a large inventory (sound_inventory.h)
inline constexpr int unit_text_size = 7;
inline constexpr int unit_code_capacity = 10;

struct UnitEntry {
    char text[unit_text_size] = {};  // NUL-padded; a 7-byte text has no terminator
    std::uint8_t length = 0;
    std::uint8_t code_count = 0;
    std::int16_t codes[unit_code_capacity] = {};
};

// The units by their first byte, each bucket in table order, built by the unit table loader
// so that a lookup finds the same row as a scan of the whole table.
struct UnitIndexEntry {
    std::int16_t row = 0;
    std::uint8_t length = 0;
    char text[unit_text_size] = {};
};

struct UnitIndex {
    std::int16_t bucket_start[257] = {};
    UnitIndexEntry entries[large_unit_capacity] = {};
};

inline constexpr int expansion_capacity = 100;
inline constexpr int expansion_field_size = 7;

struct ExpansionEntry {
    char head[expansion_field_size] = {};
    char replacement[expansion_field_size] = {};
};

inline constexpr int abbreviation_capacity = 100;
inline constexpr int abbreviation_field_size = 25;

struct AbbreviationEntry {
    char text[abbreviation_field_size] = {};
    char expansion[abbreviation_field_size] = {};
    std::uint8_t text_length = 0;
    std::uint8_t expansion_length = 0;
};

inline constexpr int follower_letters_size = 100;
inline constexpr int letter_rule_followers_size = 20;
inline constexpr int space_keep_letters_size = 100;
inline constexpr int pair_letters_size = 10;
inline constexpr int token_capacity = 25000;

struct TextTables {
    char units_path[path_size] = {};
    std::int32_t units_count = 0;
    std::int32_t unit_limit = unit_capacity;  // more with a large inventory
    UnitEntry units[large_unit_capacity] = {};
    UnitIndex unit_index;  // over units, rebuilt with every unit table load

    Flag letter_rule_on{0};
    char letter_rule_path[path_size] = {};
    char follower_letters[follower_letters_size] = {};
    char letter_rule_followers[letter_rule_followers_size] = {};
    char letter_rule_from = 0;
    char letter_rule_to = 0;

    Flag expansion_rule_on{0};
    char expansion_path[path_size] = {};
    ExpansionEntry expansion_table[expansion_capacity] = {};
    std::int32_t expansion_count = 0;

    Flag space_rule_on{0};
    char space_rule_path[path_size] = {};
    char space_keep_letters[space_keep_letters_size] = {};

    Flag pair_rule_on{0};
    char pair_rule_path[path_size] = {};
    char pair_from_letters[pair_letters_size] = {};
    char pair_to_letters[pair_letters_size] = {};

    Flag abbreviation_rule_on{0};
    char abbreviation_path[path_size] = {};
    AbbreviationEntry abbreviation_table[abbreviation_capacity] = {};
    std::int32_t abbreviation_count = 0;

    // Files a voice may name after its 35th configuration token; empty when it names none.
    char number_words_path[path_size] = {};
    char intonation_path[path_size] = {};
    char stress_path[path_size] = {};
    NumberWords number_words;
    Intonation intonation;
    Stress stress;
    // The 39th token's file: the sounds beyond the original tables, and the joins.
    char inventory_path[path_size] = {};
    Joins joins;

    std::int32_t max_text_length = 10000;
};

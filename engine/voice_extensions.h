#pragma once
// Tables a voice may add beyond the original ones: the words numbers are read with, and the
// pitch variants of its tonal sounds. A voice that names no such file leaves them empty, and
// the front end then reads and plans exactly as it always did.

#include <cstdint>

inline constexpr int keyed_word_size = 24;      // bytes of one word, its NUL included
inline constexpr int keyed_list_capacity = 64;  // words of one list

// One named list of a voice extension file.
struct WordList {
    std::int32_t count = 0;
    char words[keyed_list_capacity][keyed_word_size] = {};
};

// The lists of the number words file, by key (see frontend/number_words.h for their order).
inline constexpr int number_list_count = 28;

struct NumberWords {
    bool loaded = false;
    WordList lists[number_list_count];
};

inline constexpr int pitch_level_capacity = 12;
inline constexpr int pitch_variant_capacity = 40;
inline constexpr int contour_capacity = 8;

// Pitch levels of a contour, in speaking order.
struct Contour {
    std::int32_t count = 0;
    std::int8_t levels[contour_capacity] = {};
};

// A tonal sound and the sounds that speak it at each pitch level, lowest first.
struct PitchVariant {
    std::int16_t base = -1;
    std::int16_t by_level[pitch_level_capacity] = {};
};

struct Intonation {
    bool loaded = false;
    std::int32_t level_count = 0;
    Contour body;       // across a sentence, before its end
    Contour statement;  // the last vowels of a statement
    Contour question;   // the last vowels of a question
    Contour comma;      // the last vowels before a comma
    Contour asking;     // the last vowels of a question that begins with a question word
    WordList question_words;
    std::int32_t variant_count = 0;
    PitchVariant variants[pitch_variant_capacity];
};

#pragma once
// Tables a voice may add beyond the original ones: the words numbers are read with, the
// pitch variants of its tonal sounds, where words are stressed and the joins between its
// sounds. A voice that names no such file leaves them empty, and the front end then reads and
// plans exactly as it always did.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sound_voice.h"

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
inline constexpr int pitch_variant_capacity = 128;
// A voice whose intonation file says "variants 1 N" has up to N variant rows, at most one a
// sound; without the record it has the original 128.
inline constexpr int large_pitch_variant_capacity = large_sound_table_size;
inline constexpr int contour_capacity = 8;

// Pitch levels of a contour, in speaking order.
struct Contour {
    std::int32_t count = 0;
    std::int8_t levels[contour_capacity] = {};
};

// A tonal sound and the sounds that speak it at each pitch level, lowest first. A carried one
// (a voiced consonant, the start or end of a vowel) takes the level of the vowel it leans on.
struct PitchVariant {
    std::int16_t base = -1;
    std::int16_t by_level[pitch_level_capacity] = {};
    bool carried = false;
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
    PitchVariant variants[large_pitch_variant_capacity];
    // Built by the loader from the variants, so that no utterance builds them again: each
    // sound's variant row when it is a row's base (the first such row), and the base and
    // level it speaks when it is a variant (the first row, the highest level that lists it);
    // -1 for none. Meaningful only once loaded.
    std::int16_t row_of_base[large_sound_table_size] = {};
    std::int16_t base_of[large_sound_table_size] = {};
    std::int8_t level_of[large_sound_table_size] = {};
};

// ---- Stress (see frontend/stress_file.h for its file) ----

inline constexpr int stress_word_size = 32;  // bytes of a word or ending, its NUL included
inline constexpr int stress_vowel_letter_capacity = 32;
inline constexpr int stress_sound_capacity = 128;
inline constexpr int stress_reduce_capacity = 32;
inline constexpr int stress_reduced_sound_capacity = 256;
inline constexpr int stress_list_capacity = 1 << 20;  // unstressed words, stems, endings, model
inline constexpr int stress_pattern_capacity = 1 << 14;
inline constexpr int stress_place_limit = 30;  // places count at most this many vowels back

// A text of the stress file, by its place among the file's bytes: the lexicon has tens of
// thousands, so each is a few bytes rather than a view of its own.
struct StressText {
    std::uint32_t at = 0;
    std::uint8_t length = 0;
};

// A word's ending and the place of its stressed vowel, counted from the word's end: 1 is its
// last vowel.
struct StressEnding {
    StressText text;
    std::int8_t place = 0;
};

// A stem and the pattern of endings its forms take.
struct StressStem {
    StressText text;
    std::int32_t pattern = 0;
};

// The words and endings, each sorted by its texts' bytes, so that a word is found by a binary
// search. Their texts lie in the file's bytes, which the lexicon holds, so it is never copied.
struct StressLexicon {
    std::string_view text(StressText t) const {
        return std::string_view(bytes).substr(t.at, t.length);
    }

    StressLexicon() = default;
    StressLexicon(const StressLexicon&) = delete;
    StressLexicon& operator=(const StressLexicon&) = delete;

    std::string bytes;  // the stress file as read
    std::vector<std::string_view> unstressed;
    std::vector<StressEnding> pattern_endings;  // every pattern's endings, one after the other
    std::vector<std::span<const StressEnding>> patterns;  // each one's, among them
    std::vector<StressStem> stems;
    std::vector<StressEnding> model;  // the place of a word the stems lack, by its ending
};

struct Stress {
    bool loaded = false;
    // How a vowel sounds: its periods and its loudness as factors, and the pitch levels a
    // stressed vowel rises above its place in the contour.
    float stressed_length = 1.0f;
    float unstressed_length = 1.0f;
    float stressed_gain = 1.0f;
    float unstressed_gain = 1.0f;
    std::int32_t accent = 0;
    char vowels[stress_vowel_letter_capacity] = {};  // the letters that carry a syllable
    std::int32_t vowel_sound_count = 0;
    std::int16_t vowel_sounds[stress_sound_capacity] = {};  // the sounds stress changes
    std::int32_t reduce_count = 0;
    std::int16_t reduce_from[stress_reduce_capacity] = {};  // spoken so when unstressed
    std::int16_t reduce_to[stress_reduce_capacity] = {};
    // How far a reduced vowel goes: at 1 it is spoken as its reduce_to sound; below, each
    // sound it is spoken with keeps only this share, mixed with the same sound of the vowel
    // it was reduced from, which lies between the two vowels.
    float reduce_share = 1.0f;
    std::int32_t reduced_sound_count = 0;
    std::int16_t reduced_sounds[stress_reduced_sound_capacity] = {};
    std::int16_t reduced_origins[stress_reduced_sound_capacity] = {};
    // Never changed once read: the engines made from the voice share it, and a new load
    // reads a new one. Always there, empty for a voice without stress.
    std::shared_ptr<const StressLexicon> lexicon = std::make_shared<const StressLexicon>();
};

// What the front end marks each sound of an utterance with; the renderer lengthens and
// strengthens vowels by it. A voice without stress marks nothing.
enum StressMark : std::uint8_t {
    stress_none = 0,
    stress_unstressed = 1,
    stress_stressed = 2,
    stress_reduced = 3,  // unstressed, and spoken with the sound its vowel reduces to
};

// Where sound `before` is followed by sound `after` in a plan, sound `between` is put between
// them: the end of a vowel moving towards the consonant after it, or its start after one.
// With intonation the sounds are matched at any pitch, and `between` is spoken at the pitch
// of `before`, or of `after` when `before` has none.
inline constexpr int join_capacity = 1000;

struct Join {
    std::int16_t before = -1;
    std::int16_t after = -1;
    std::int16_t between = -1;
};

struct Joins {
    std::int32_t count = 0;
    Join rows[join_capacity];  // sorted by before, then after
};

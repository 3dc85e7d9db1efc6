#pragma once
// The voice as data: every sound's recipe, the phonemes built from the sounds, the letter
// units, the letter rules and the abbreviations. voice_table.cpp holds the values; this file
// and sound_recipe.h only say what each field means. Texts are UTF-8 here and are written out
// in Windows-1251.

#include <span>

#include "tools/voicebuild/sound_recipe.h"

struct Abbreviation {
    const char* text;       // lower case, as typed (ending with a full stop where it can)
    const char* expansion;  // '_' joins words: it is no unit, so it is silent
};

struct ExpansionRow {
    const char* head;         // its first letter is rewritten ...
    const char* replacement;  // ... to this, when a follower letter comes next
};

struct VoiceRules {
    const char* follower_letters;              // gate of the pair and the expansion pass
    std::span<const ExpansionRow> expansions;  // row 0 is never applied
    const char* letter_rule_from;
    const char* letter_rule_to;
    const char* letter_rule_followers;
    const char* space_keep_letters;
    const char* pair_from;
    const char* pair_to;
};

// The byte written for the velar nasal: a letter that no text holds, set by the single-letter
// rule before к and г. The tables write it as "ŋ", which Windows-1251 lacks.
inline constexpr unsigned char velar_nasal_byte = 0x98;

// A named list of a voice extension file: its key and its words, separated by spaces.
struct KeyedList {
    const char* key;
    const char* words;
};

// Intonation: the vowels are also made at other pitches. Each pitch level is a period length
// in samples, lowest pitch first; the voice's own 200 is one of them. A vowel's variant at
// level k is the sound "<vowel>_p<k>", with its repeat count scaled to keep its duration.
// The other voiced sounds (sonorants, voiced fricatives, voice bars, the starts of vowels) are
// made at every level too and carry the pitch of the vowel they lean on.
struct PitchLevels {
    std::span<const int> periods;
    int base_level;                        // the level of the voice's own period
    std::span<const char* const> sounds;   // the vowels, which the contours set
    std::span<const char* const> carried;  // the voiced sounds that follow them
};

std::span<const SoundRecipe> voice_sounds();  // the table's sounds, then the pitch variants
const PitchLevels& voice_pitch_levels();
std::span<const KeyedList> voice_intonation();    // contours and question words
std::span<const KeyedList> voice_number_words();  // the lists of frontend/number_words.h
std::span<const Phoneme> voice_phonemes();
std::span<const SoundJoin> voice_joins();
const char* space_unit_phonemes();
std::span<const LetterUnit> voice_units();
std::span<const Abbreviation> voice_abbreviations();
const VoiceRules& voice_rules();

#pragma once
// The voice as data: every sound's recipe, the phonemes built from the sounds, the letter
// units, the letter rules and the abbreviations. voice_table.cpp holds the values; this file
// only says what each field means. Texts are UTF-8 here and are written out in Windows-1251.

#include <array>
#include <span>

enum class Kind { T, N };  // T: one pitch period, repeated; N: played once as it stands

enum class Make {
    silence,           // zeros: one period (T) or a pause of duration_ms (N)
    voiced,            // glottal pulse through the cascade: vowels, sonorants, the voice bar
    voiced_fricative,  // voiced cascade plus pitch-synchronous noise baked into the period
    fricative,         // noise through the noise bands, faded in and out
    affricate,         // closure_ms of silence, then a sharp noise onset fading out
    stop,              // closure_ms of silence, a short burst, a little aspiration
    burst,             // a voiced stop's release: its voice bar is a sound of its own; the
                       // voicing then sets in with the formants of the place of articulation
    tap,               // a few periods of damped voicing: the closure of a tapped r
};

struct Formant {
    double freq = 0;  // Hz; 0 leaves the resonator out
    double bandwidth = 0;
};

struct NoiseBand {
    double freq = 0;  // Hz; 0 leaves the band out
    double bandwidth = 0;
    double level_db = 0;  // relative to the other bands of the same sound
};

struct SoundSpec {
    const char* name;  // the file is "zvuci/<name>.wav"
    Kind kind;
    Make make;
    double level_db = 0;  // RMS of the sound's loud part, relative to the vowels' reference
    std::array<Formant, 6> formants = {};  // the voiced cascade, F1 to F6
    Formant nasal_pole = {};               // an extra low resonance of the nasal tract
    Formant nasal_zero = {};               // and its antiresonance
    std::array<NoiseBand, 3> noise = {};   // frication, summed in parallel
    double noise_db = 0;                   // voiced fricatives: frication relative to the voicing
    double tilt = 0.0;       // 0..1: extra low-pass of the glottal pulse (softer voice)
    int repeats = 0;         // kind T: periods per occurrence (about 9.07 ms each)
    double step = 0;         // kind T: own cross-fade step towards the next tonal sound
    double duration_ms = 0;  // kind N: frication, release, tap or pause length
    double closure_ms = 0;   // kind N: silence before a release
    int onset_periods = 0;   // burst: periods of voicing after it, rising to onset_db
    double onset_db = 0;     // burst: level the voicing reaches, against the vowel reference
    int period = 0;          // voiced: samples per pitch period; 0 is the voice's 200
};

// A phoneme is spoken as one or more sounds, named by their SoundSpec names.
struct Phoneme {
    const char* symbol;  // one character
    const char* sounds;  // sound names separated by spaces
};

// A text unit and how it sounds, spelled in phoneme symbols.
struct LetterUnit {
    const char* text;      // lower case, at most 7 bytes in Windows-1251
    const char* phonemes;  // one phoneme symbol per character
};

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
struct PitchLevels {
    std::span<const int> periods;
    int base_level;                       // the level of the voice's own period
    std::span<const char* const> sounds;  // the sounds that have variants
};

std::span<const SoundSpec> voice_sounds();  // the table's sounds, then the pitch variants
const PitchLevels& voice_pitch_levels();
std::span<const KeyedList> voice_intonation();    // contours and question words
std::span<const KeyedList> voice_number_words();  // the lists of frontend/number_words.h
std::span<const Phoneme> voice_phonemes();
const char* space_unit_phonemes();
std::span<const LetterUnit> voice_units();
std::span<const Abbreviation> voice_abbreviations();
const VoiceRules& voice_rules();

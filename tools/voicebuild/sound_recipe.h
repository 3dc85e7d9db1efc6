#pragma once
// The records the voice is described in: a sound's recipe, a phoneme built from sounds, a
// letter unit spelled in phonemes, and a join between two sounds.

#include <array>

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

struct SoundRecipe {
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
    double emphasis = 0.0;   // 0..1: a zero that lifts the pulse's highs (a clearer voice)
    int repeats = 0;         // kind T: periods per occurrence (about 9.07 ms each)
    double step = 0;         // kind T: own cross-fade step towards the next tonal sound
    double duration_ms = 0;  // kind N: frication, release, tap or pause length
    double closure_ms = 0;   // kind N: silence before a release
    int onset_periods = 0;   // burst: periods of voicing after it, rising to onset_db
    double onset_db = 0;     // burst: level the voicing reaches, against the vowel reference
    int period = 0;          // voiced: samples per pitch period; 0 is the voice's 200
};

// A phoneme is spoken as one or more sounds, named by their SoundRecipe names.
struct Phoneme {
    const char* symbol;  // one character
    const char* sounds;  // sound names separated by spaces
};

// A text unit and how it sounds, spelled in phoneme symbols.
struct LetterUnit {
    const char* text;      // lower case, at most 7 bytes in Windows-1251
    const char* phonemes;  // one phoneme symbol per character
};

// Where sound `before` is followed by sound `after`, sound `between` comes between them.
struct SoundJoin {
    const char* before;
    const char* after;
    const char* between;
};

// The default voice, as a phonetician tunes it.
//
// Vowel formants F1-F3 are round figures for a Bulgarian man's stressed vowels, which sit
// apart from the English ones of Peterson and Barney (1952): а is open and central,
// 850/1300/2600; ъ is mid and back of central, unrounded, 530/1250/2500, so that F1 tells it
// from а; о is mid and back, 550/900/2550; у close and back, 340/800/2350, its F1 under о's;
// е 550/1800/2550 and и 310/2200/2900. F4 and F5 follow Klatt (1980); the vowels' bandwidths
// are those of a closed glottis, narrower than his. Consonant values are round figures from
// the same sources.
//
// Levels are RMS in dB against the vowel reference (а = 0 dB): vowels loudest, sibilants
// about 10 dB below, the other fricatives lower, bursts short and weak.
// All tonal sounds share one pitch: a period of 200 samples, 110.25 Hz at 22,050 Hz.

#include "tools/voicebuild/voice_table.h"

#include "tools/voicebuild/transitions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

using K = Kind;
using M = Make;

constexpr Formant f4{3400, 250};
constexpr Formant f5{4200, 300};
constexpr Formant f6{5000, 500};  // stands for the formants above, which brighten the voice
// Lifts the glottal pulse's highs, so that F2 and F3 stand out as in a natural voice.
constexpr double vowel_emphasis = 0.3;
// A vowel's cross-fade step, averaged with the next sound's: a little brisker than a quarter
// of the way a period, so that a vowel glides into the next vowel or sonorant without lingering.
constexpr double vowel_step = 0.3;
constexpr Formant nasal_murmur{270, 100};
// The vowels' formants are sharper than the consonants' (bandwidths of a closed glottis), so
// that F2 and F3 stand clear of the valleys between them.
constexpr Formant vowel_f4{3400, 150};
constexpr Formant vowel_f5{4200, 180};
constexpr Formant vowel_f6{5000, 300};

// The soft start of a vowel after a voiceless consonant: a quieter period of the vowel that
// swells into it through the cross-fade, instead of the vowel's full level at once. Its F2 and
// F3 lie part of the way towards the locus of the consonant's place (halfway after a
// fricative, further after a stop's release) and its F1 a little lower, as after a closure,
// so the cross-fade moves the formants into the vowel.
struct Locus {
    double f2, f3;
};
constexpr Locus labial{800, 2200};
constexpr Locus alveolar{1700, 2700};
// The velum meets а ъ о у further back than е и: F2 lower, and F3 down towards it.
constexpr Locus velar{1500, 2000};
constexpr Locus velar_front{1900, 2300};
constexpr Locus hushing{1900, 2400};  // ш and ч: tongue behind the ridge, lips rounded

constexpr SoundRecipe onset(const SoundRecipe& vowel, const char* name, Locus locus,
                            double towards_locus = 0.5) {
    SoundRecipe s = vowel;
    s.name = name;
    s.level_db = vowel.level_db - 12;
    s.repeats = 1;
    s.step = 0.6;
    s.formants[0].freq = 0.85 * vowel.formants[0].freq;
    s.formants[1].freq += towards_locus * (locus.f2 - vowel.formants[1].freq);
    s.formants[2].freq += towards_locus * (locus.f3 - vowel.formants[2].freq);
    return s;
}

// After the release of a stop the start is breathy: noise through its F2 and F3 rides on the
// weak voicing, as the glottis closes after the release. The tongue or lips have only just
// left the closure, so the formants start nearer its locus than after a fricative's narrowing
// and move further into the vowel.
constexpr SoundRecipe released(const SoundRecipe& vowel, const char* name, Locus locus) {
    SoundRecipe s = onset(vowel, name, locus, 0.7);
    s.make = M::voiced_fricative;
    s.noise = breath_noise(s);
    s.noise_db = -6;
    return s;
}

// clang-format off
// Vowels.
constexpr SoundRecipe vowel_a{.name = "a", .kind = K::T, .make = M::voiced, .level_db = 0,
    .formants = {{{850, 50}, {1300, 55}, {2600, 85}, vowel_f4, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};
constexpr SoundRecipe vowel_y{.name = "y", .kind = K::T, .make = M::voiced, .level_db = -1,
    .formants = {{{530, 45}, {1250, 55}, {2500, 85}, vowel_f4, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};
// о and у have a sharper F3, which the cascade buries under their low F1 and F2.
constexpr SoundRecipe vowel_o{.name = "o", .kind = K::T, .make = M::voiced, .level_db = -0.5,
    .formants = {{{550, 45}, {900, 50}, {2550, 55}, vowel_f4, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};
constexpr SoundRecipe vowel_u{.name = "u", .kind = K::T, .make = M::voiced, .level_db = -2,
    .formants = {{{340, 40}, {800, 50}, {2350, 55}, vowel_f4, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};
constexpr SoundRecipe vowel_e{.name = "e", .kind = K::T, .make = M::voiced, .level_db = -0.5,
    .formants = {{{550, 45}, {1800, 60}, {2550, 90}, {3450, 150}, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};
constexpr SoundRecipe vowel_i{.name = "i", .kind = K::T, .make = M::voiced, .level_db = -2,
    .formants = {{{310, 40}, {2200, 60}, {2900, 95}, {3550, 150}, vowel_f5, vowel_f6}},
    .emphasis = vowel_emphasis, .repeats = 5, .step = vowel_step};

// The voiced fricatives, each spoken as three of its periods (see sounds below).
constexpr SoundRecipe fricative_v{.name = "v", .kind = K::T, .make = M::voiced_fricative,
    .level_db = -10,
    .formants = {{{300, 80}, {1300, 150}, {2300, 250}, f4, f5, f6}},
     .noise = {{{1500, 2500, -3}, {4500, 4000, 0}, {}}}, .noise_db = -14, .tilt = 0.3, .repeats = 1,
     .step = 1.0};
constexpr SoundRecipe fricative_z{.name = "z", .kind = K::T, .make = M::voiced_fricative,
    .level_db = -9,
    .formants = {{{260, 80}, {1600, 200}, {2500, 300}, f4, f5, f6}},
     .noise = {{{6200, 1800, 0}, {8500, 2200, -2}, {}}}, .noise_db = -4, .tilt = 0.4, .repeats = 1,
     .step = 1.0};
constexpr SoundRecipe fricative_zh{.name = "zh", .kind = K::T, .make = M::voiced_fricative,
    .level_db = -9,
    .formants = {{{280, 80}, {1700, 200}, {2400, 300}, f4, f5, f6}},
     .noise = {{{2700, 700, 0}, {4000, 1200, -3}, {}}}, .noise_db = -4, .tilt = 0.4, .repeats = 1,
     .step = 1.0};

// The same sound with another noise (the noise is seeded by the name).
constexpr SoundRecipe fresh_noise(const SoundRecipe& sound, const char* name) {
    SoundRecipe s = sound;
    s.name = name;
    return s;
}

// A voiced closure is shorter than a voiceless one: two periods, with no slow cross-fade from
// the vowel before it or from the silence before a word.
constexpr SoundRecipe voice_bar(const char* name) {
    return {.name = name, .kind = K::T, .make = M::voiced, .level_db = -12,
            .formants = {{{180, 70}, {}, {}, {}, {}}}, .tilt = 0.7, .repeats = 2, .step = 1.0};
}

constexpr SoundRecipe sounds[] = {
    // Silences. "space" is the pause a kept space makes; "sil" fades the sound before it out
    // (the cross-fade into a silent period) ahead of every pause.
    {.name = "space", .kind = K::T, .make = M::silence, .repeats = 2, .step = 0.4},
    {.name = "sil", .kind = K::T, .make = M::silence, .repeats = 1, .step = 0.5},
    // The same as the closure of a voiceless stop or affricate, named by its place, so that a
    // join can end the vowel before it towards that place.
    {.name = "cl_lab", .kind = K::T, .make = M::silence, .repeats = 1, .step = 0.5},
    {.name = "cl_alv", .kind = K::T, .make = M::silence, .repeats = 1, .step = 0.5},
    {.name = "cl_hush", .kind = K::T, .make = M::silence, .repeats = 1, .step = 0.5},
    {.name = "cl_vel", .kind = K::T, .make = M::silence, .repeats = 1, .step = 0.5},

    vowel_a, vowel_y, vowel_o, vowel_u, vowel_e, vowel_i,
    // Their soft starts after a voiceless consonant of the lips, the teeth ridge or the velum.
    onset(vowel_a, "a_lab_on", labial), onset(vowel_y, "y_lab_on", labial),
    onset(vowel_o, "o_lab_on", labial), onset(vowel_u, "u_lab_on", labial),
    onset(vowel_e, "e_lab_on", labial), onset(vowel_i, "i_lab_on", labial),
    onset(vowel_a, "a_alv_on", alveolar), onset(vowel_y, "y_alv_on", alveolar),
    onset(vowel_o, "o_alv_on", alveolar), onset(vowel_u, "u_alv_on", alveolar),
    onset(vowel_e, "e_alv_on", alveolar), onset(vowel_i, "i_alv_on", alveolar),
    onset(vowel_a, "a_vel_on", velar), onset(vowel_y, "y_vel_on", velar),
    onset(vowel_o, "o_vel_on", velar), onset(vowel_u, "u_vel_on", velar),
    onset(vowel_e, "e_vel_on", velar_front), onset(vowel_i, "i_vel_on", velar_front),
    // The same after the release of п, т and к.
    released(vowel_a, "a_lab_rel", labial), released(vowel_y, "y_lab_rel", labial),
    released(vowel_o, "o_lab_rel", labial), released(vowel_u, "u_lab_rel", labial),
    released(vowel_e, "e_lab_rel", labial), released(vowel_i, "i_lab_rel", labial),
    released(vowel_a, "a_alv_rel", alveolar), released(vowel_y, "y_alv_rel", alveolar),
    released(vowel_o, "o_alv_rel", alveolar), released(vowel_u, "u_alv_rel", alveolar),
    released(vowel_e, "e_alv_rel", alveolar), released(vowel_i, "i_alv_rel", alveolar),
    released(vowel_a, "a_vel_rel", velar), released(vowel_y, "y_vel_rel", velar),
    released(vowel_o, "o_vel_rel", velar), released(vowel_u, "u_vel_rel", velar),
    released(vowel_e, "e_vel_rel", velar_front), released(vowel_i, "i_vel_rel", velar_front),
    onset(vowel_a, "a_hush_on", hushing), onset(vowel_y, "y_hush_on", hushing),
    onset(vowel_o, "o_hush_on", hushing), onset(vowel_u, "u_hush_on", hushing),
    onset(vowel_e, "e_hush_on", hushing), onset(vowel_i, "i_hush_on", hushing),

    // Sonorants. The nasals' murmur: the low resonance of the nasal tract (270 Hz) under the
    // mouth's first resonance, and the antiresonance of the closed mouth by place, low for м
    // (450 Hz), high for the velar nasal. н keeps the resonance of the tongue's front cavity
    // (1800 Hz) over a zero below it, so that its murmur is the brighter of the two. м's
    // resonances above its murmur are sharp, so that its peak near 1.1 kHz and its highs at
    // 2.3 and 3.3 kHz stand out of the low hum: a muffled м is heard as н.
    {.name = "m", .kind = K::T, .make = M::voiced, .level_db = -8,
     .formants = {{{420, 80}, {1150, 25}, {2300, 60}, {3300, 80}, f5, f6}},
     .nasal_pole = nasal_murmur,
     .nasal_zero = {450, 100}, .emphasis = vowel_emphasis, .repeats = 3, .step = 0.45},
    {.name = "n", .kind = K::T, .make = M::voiced, .level_db = -8,
     .formants = {{{420, 80}, {1800, 120}, {2550, 200}, f4, f5, f6}}, .nasal_pole = nasal_murmur,
     .nasal_zero = {800, 150}, .emphasis = vowel_emphasis, .repeats = 3, .step = 0.45},
    {.name = "ng", .kind = K::T, .make = M::voiced, .level_db = -8,
     .formants = {{{420, 80}, {1900, 150}, {2600, 200}, f4, f5, f6}}, .nasal_pole = nasal_murmur,
     .nasal_zero = {2800, 200}, .emphasis = vowel_emphasis, .repeats = 4, .step = 0.45},
    {.name = "l", .kind = K::T, .make = M::voiced, .level_db = -5,
    .formants = {{{360, 70}, {950, 110}, {2800, 200}, f4, f5, f6}}, .repeats = 3, .step = 0.45},
    // The clear л before е and и.
    {.name = "l_front", .kind = K::T, .make = M::voiced, .level_db = -5,
    .formants = {{{330, 70}, {1600, 120}, {2700, 200}, f4, f5, f6}}, .repeats = 3, .step = 0.45},
    {.name = "j", .kind = K::T, .make = M::voiced, .level_db = -5,
    .formants = {{{260, 60}, {2100, 130}, {2900, 200}, f4, f5, f6}}, .repeats = 3, .step = 0.45},
    // The glide of я, ю, ьо: one period, quickly into the vowel.
    {.name = "jg", .kind = K::T, .make = M::voiced, .level_db = -4,
    .formants = {{{280, 60}, {2100, 130}, {2900, 200}, f4, f5, f6}}, .repeats = 1, .step = 0.45},
    // р: the short closure of a tap, released into a vowel-like stretch whose F3 the tongue's
    // raised tip pulls down.
    {.name = "r", .kind = K::T, .make = M::voiced, .level_db = -4,
    .formants = {{{480, 90}, {1450, 130}, {2100, 200}, f4, f5, f6}}, .repeats = 3, .step = 0.5},
    {.name = "tap", .kind = K::N, .make = M::tap, .level_db = -24,
    .formants = {{{250, 120}, {1200, 300}, {}, {}, {}}}, .tilt = 0.6, .duration_ms = 18},

    // Voiced fricatives: voicing with the frication baked into the period. Each is spoken as
    // three periods with noises of their own, so that the frication does not repeat with every
    // period (which striped its sonogram with the harmonics of the voice).
    fricative_v, fresh_noise(fricative_v, "v_2"), fresh_noise(fricative_v, "v_3"),
    fricative_z, fresh_noise(fricative_z, "z_2"), fresh_noise(fricative_z, "z_3"),
    fricative_zh, fresh_noise(fricative_zh, "zh_2"), fresh_noise(fricative_zh, "zh_3"),
    // The voice bar of б, д, г (and дж, дз) during their closure, named by its place.
    voice_bar("vb_lab"), voice_bar("vb_alv"), voice_bar("vb_vel"),

    // Voiceless fricatives and affricates. ц is told from ч by its higher hiss and by its
    // length: ц's hiss lasts longer.
    // ф is weak and flat from 1 to 3 kHz, falling above, with little below 800 Hz: bands as
    // broad as a kilohertz and more pass the lows, and a murmur is heard under the hiss.
    {.name = "f", .kind = K::N, .make = M::fricative, .level_db = -20,
     .noise = {{{1300, 500, 0}, {2600, 800, 0}, {4500, 1500, -2}}}, .duration_ms = 75},
    {.name = "s", .kind = K::N, .make = M::fricative, .level_db = -10,
     .noise = {{{6000, 1600, 0}, {7600, 1400, -2}, {4500, 1000, -12}}}, .duration_ms = 75},
    {.name = "sh", .kind = K::N, .make = M::fricative, .level_db = -11,
     .noise = {{{2700, 700, 0}, {4000, 1200, -3}, {6000, 2000, -10}}}, .duration_ms = 95},
    // х: the velar narrowing's peak, with the front cavity's noise up to 4-5 kHz beside it;
    // longer than the other hisses, as it is weaker.
    {.name = "h", .kind = K::N, .make = M::fricative, .level_db = -18,
     .noise = {{{1800, 700, 0}, {2600, 900, -6}, {3800, 1500, -6}}}, .duration_ms = 100},
    {.name = "ts", .kind = K::N, .make = M::affricate, .level_db = -10,
     .noise = {{{6000, 1600, 0}, {7600, 1400, -2}, {4500, 1000, -12}}}, .duration_ms = 110,
     .closure_ms = 30},
    {.name = "ch", .kind = K::N, .make = M::affricate, .level_db = -10,
     .noise = {{{2700, 700, 0}, {4000, 1200, -3}, {6000, 2000, -10}}}, .duration_ms = 70,
     .closure_ms = 30},

    // Stops: closure, then a burst that tells the place (п flat and falling from 1.2 kHz, т
    // high, к a compact peak in the middle: 2.6 kHz before а and ъ, 3 kHz before е and и,
    // 1.8 kHz before о and у) and the short lag of Bulgarian voiceless stops, which are not
    // aspirated: 22 to 28 ms from the release to the voicing, longest for к, whose tongue
    // leaves the velum slowest. The voiced ones are their voice bar ("vb_…") followed by a
    // weaker release.
    {.name = "p", .kind = K::N, .make = M::stop, .level_db = -12,
     .noise = {{{1200, 1500, 0}, {2500, 2000, -3}, {4500, 3000, -5}}}, .duration_ms = 25,
     .closure_ms = 38},
    {.name = "t", .kind = K::N, .make = M::stop, .level_db = -10,
     .noise = {{{4500, 2000, 0}, {6500, 2500, -1}, {3000, 1500, -10}}}, .duration_ms = 22,
     .closure_ms = 38},
    {.name = "k", .kind = K::N, .make = M::stop, .level_db = -9,
     .noise = {{{2600, 500, 0}, {3400, 900, -8}, {}}}, .duration_ms = 28, .closure_ms = 38},
    // к before е and и, made further forward, and before the rounded о and у, whose lips
    // lengthen the cavity in front of the velum and lower its peak.
    {.name = "k_front", .kind = K::N, .make = M::stop, .level_db = -9,
     .noise = {{{3000, 700, 0}, {4200, 1200, -8}, {}}}, .duration_ms = 28, .closure_ms = 38},
    {.name = "k_round", .kind = K::N, .make = M::stop, .level_db = -9,
     .noise = {{{1800, 500, 0}, {2600, 900, -8}, {}}}, .duration_ms = 28, .closure_ms = 38},
    // Their voicing sets in with the formant loci of lips, teeth ridge and velum.
    {.name = "b", .kind = K::N, .make = M::burst, .level_db = -13,
    .formants = {{{300, 90}, {1000, 120}, {2300, 200}, f4, f5, f6}},
     .noise = {{{800, 800, 0}, {2000, 2000, -6}, {}}}, .duration_ms = 8, .onset_periods = 2,
     .onset_db = -8},
    {.name = "d", .kind = K::N, .make = M::burst, .level_db = -12,
    .formants = {{{300, 90}, {1700, 120}, {2700, 200}, f4, f5, f6}},
     .noise = {{{4000, 2000, 0}, {6000, 2000, -3}, {}}}, .duration_ms = 8, .onset_periods = 2,
     .onset_db = -8},
    {.name = "g", .kind = K::N, .make = M::burst, .level_db = -12,
    .formants = {{{300, 90}, {1900, 120}, {2300, 200}, f4, f5, f6}},
     .noise = {{{1800, 600, 0}, {3000, 1500, -6}, {}}}, .duration_ms = 10, .onset_periods = 2,
     .onset_db = -8},

    // Pauses of punctuation.
    {.name = "comma", .kind = K::N, .make = M::silence, .duration_ms = 120},
    {.name = "semicolon", .kind = K::N, .make = M::silence, .duration_ms = 200},
    {.name = "period", .kind = K::N, .make = M::silence, .duration_ms = 190},
};

constexpr Phoneme phonemes[] = {
    // Vowels, and the same starting softly after a voiceless consonant: capitals after one of
    // the teeth ridge, Greek small letters after the lips, Greek capitals after the velum.
    {"а", "a"}, {"ъ", "y"}, {"о", "o"}, {"у", "u"}, {"е", "e"}, {"и", "i"},
    {"А", "a_alv_on a"}, {"Ъ", "y_alv_on y"}, {"О", "o_alv_on o"}, {"У", "u_alv_on u"},
    {"Е", "e_alv_on e"}, {"И", "i_alv_on i"},
    {"α", "a_lab_on a"}, {"ψ", "y_lab_on y"}, {"ο", "o_lab_on o"}, {"υ", "u_lab_on u"},
    {"ε", "e_lab_on e"}, {"ι", "i_lab_on i"},
    {"Α", "a_vel_on a"}, {"Ψ", "y_vel_on y"}, {"Ο", "o_vel_on o"}, {"Υ", "u_vel_on u"},
    {"Ε", "e_vel_on e"}, {"Ι", "i_vel_on i"},
    // After ш and ч: the Cyrillic letters with a diaeresis.
    {"ӓ", "a_hush_on a"}, {"ӛ", "y_hush_on y"}, {"ӧ", "o_hush_on o"}, {"ӱ", "u_hush_on u"},
    {"ӭ", "e_hush_on e"}, {"ӥ", "i_hush_on i"},
    // Sonorants: ŋ the velar nasal, ľ the clear л, ј the glide of я and ю.
    {"м", "m"}, {"н", "n"}, {"ŋ", "ng"}, {"л", "l"}, {"ľ", "l_front"}, {"й", "j"}, {"ј", "jg"},
    {"р", "tap r"},
    // Fricatives and affricates: a fricative follows its vowel at once, an affricate after a
    // closure.
    {"в", "v v_2 v_3"}, {"з", "z z_2 z_3"}, {"ж", "zh zh_2 zh_3"}, {"ф", "f"},
    {"с", "s"}, {"ш", "sh"}, {"х", "h"}, {"ц", "cl_alv ts"}, {"ч", "cl_hush ch"},
    {"џ", "vb_alv d zh zh_2 zh_3"}, {"ѕ", "vb_alv d z z_2 z_3"},
    // Stops; ќ is к made further forward, and the private symbol U+E200 к before о and у.
    {"п", "cl_lab p"}, {"т", "cl_alv t"}, {"к", "cl_vel k"}, {"ќ", "cl_vel k_front"},
    {"\uE200", "cl_vel k_round"}, {"б", "vb_lab b"},
    {"д", "vb_alv d"}, {"г", "vb_vel g"},
    // љ and њ of the neighbours' Cyrillic.
    {"љ", "l jg"}, {"њ", "n jg"},
    // Pauses.
    {"_", "space"}, {",", "sil comma sil"}, {";", "sil semicolon sil"}, {".", "sil period sil"},
};

constexpr LetterUnit units[] = {
    // The Bulgarian alphabet.
    {"а", "а"}, {"б", "б"}, {"в", "в"}, {"г", "г"}, {"д", "д"}, {"е", "е"}, {"ж", "ж"}, {"з", "з"},
    {"и", "и"}, {"й", "й"}, {"к", "к"}, {"л", "л"}, {"м", "м"}, {"н", "н"}, {"о", "о"}, {"п", "п"},
    {"р", "р"}, {"с", "с"}, {"т", "т"}, {"у", "у"}, {"ф", "ф"}, {"х", "х"}, {"ц", "ц"}, {"ч", "ч"},
    {"ш", "ш"}, {"щ", "шт"}, {"ъ", "ъ"}, {"ь", "ј"}, {"ю", "ју"}, {"я", "ја"},
    // Letter groups.
    {"дж", "џ"}, {"дз", "ѕ"}, {"ьо", "јо"}, {"йо", "йо"},
    // The velar nasal that the single-letter rule writes before к and г.
    {"ŋ", "ŋ"},
    // Letters of neighbouring alphabets, and Ё, which folding leaves upper case.
    {"ы", "и"}, {"э", "е"}, {"ё", "јо"}, {"Ё", "јо"}, {"і", "и"}, {"І", "и"}, {"ї", "йи"},
    {"Ї", "йи"}, {"є", "је"}, {"Є", "је"}, {"ґ", "г"}, {"Ґ", "г"}, {"ў", "у"}, {"Ў", "у"},
    {"ј", "й"}, {"Ј", "й"}, {"џ", "џ"}, {"Џ", "џ"}, {"ѕ", "ѕ"}, {"Ѕ", "ѕ"}, {"љ", "љ"}, {"Љ", "љ"},
    {"њ", "њ"}, {"Њ", "њ"}, {"ђ", "џ"}, {"Ђ", "џ"}, {"ћ", "ч"}, {"Ћ", "ч"}, {"ѓ", "г"}, {"Ѓ", "г"},
    {"ќ", "к"}, {"Ќ", "к"},
    // Digits, each a word followed by a short pause; capitals are vowels that start softly.
    {"0", "нула_"}, {"1", "едно_"}, {"2", "две_"}, {"3", "три_"}, {"4", "четири_"}, {"5", "пЕт_"},
    {"6", "шЕст_"}, {"7", "сЕдем_"}, {"8", "осЕм_"}, {"9", "девет_"},
    // Latin letters, as a Bulgarian reader would say them in a word.
    {"a", "а"}, {"b", "б"}, {"c", "к"}, {"d", "д"}, {"e", "е"}, {"f", "ф"}, {"g", "г"}, {"h", "х"},
    {"i", "и"}, {"j", "џ"}, {"k", "к"}, {"l", "л"}, {"m", "м"}, {"n", "н"}, {"o", "о"}, {"p", "п"},
    {"q", "к"}, {"r", "р"}, {"s", "с"}, {"t", "т"}, {"u", "у"}, {"v", "в"}, {"w", "в"}, {"x", "кс"},
    {"y", "и"}, {"z", "з"}, {"ch", "ч"}, {"sh", "ш"}, {"zh", "ж"}, {"th", "т"}, {"ph", "ф"},
    {"ck", "к"}, {"ce", "це"}, {"ci", "ци"}, {"cy", "ци"}, {"qu", "кв"}, {"oo", "у"}, {"ee", "и"},
    {"ya", "ја"}, {"yu", "ју"}, {"ts", "ц"}, {"tz", "ц"}, {"kh", "х"},
    // Punctuation heard as pauses.
    {",", ","}, {";", ";"}, {":", ";"}, {".", "."}, {"!", "."}, {"?", "."}, {"…", "."}, {"(", ","},
    {")", ","}, {"–", ","}, {"—", ","},
    // A vowel with the г, ч or с after it is one step of the walk over the text, so that
    // no abbreviation beginning with that letter is found inside a word ("враг.", "мост.").
    {"аг", "аг"}, {"ег", "ег"}, {"иг", "иг"}, {"ог", "ог"}, {"уг", "уг"}, {"ъг", "ъг"},
    {"юг", "југ"}, {"яг", "јаг"}, {"рг", "рг"}, {"ач", "ач"}, {"еч", "еч"}, {"ич", "ич"},
    {"оч", "оч"}, {"уч", "уч"}, {"ъч", "ъч"}, {"юч", "јуч"}, {"яч", "јач"}, {"ас", "ас"},
    {"ес", "ес"}, {"ис", "ис"}, {"ос", "ос"}, {"ус", "ус"}, {"ъс", "ъс"}, {"юс", "јус"},
    {"яс", "јас"}, {"кс", "кс"},
    // A doubled noise or stop is one long sound, as across a word boundary ("аз съм").
    {"сс", "с"}, {"шш", "ш"}, {"фф", "ф"}, {"хх", "х"}, {"цц", "ц"}, {"чч", "ч"}, {"пп", "п"},
    {"тт", "т"}, {"кк", "к"}, {"бб", "б"}, {"дд", "д"}, {"гг", "г"},
};

constexpr Abbreviation abbreviations[] = {
    // Longer entries first where one begins like another: the first match in this order wins.
    {"г.", "година"}, {"гр.", "град"}, {"гл.", "глава"}, {"ул.", "улица"}, {"бул.", "булевард"},
    {"т.е.", "тоест"}, {"т.н.", "така_нататък"}, {"т.нар.", "така_наречен"},
    {"т.г.", "тази_година"}, {"м.г.", "миналата_година"}, {"напр.", "например"}, {"др.", "други"},
    {"проф.", "професор"}, {"д-р", "доктор"}, {"лв.", "лева"}, {"стр.", "страница"},
    {"ст.", "стотинки"}, {"сек.", "секунди"}, {"см.", "сантиметра"}, {"св.", "свети"},
    {"сл.н.е.", "след_новата_ера"}, {"пр.н.е.", "преди_новата_ера"}, {"срв.", "сравни"},
    {"№", "номер"}, {"мин.", "минути"}, {"мм.", "милиметра"}, {"млн.", "милиона"},
    {"млрд.", "милиарда"}, {"мес.", "месеца"}, {"ч.", "часа"}, {"чл.", "член"},
    {"км.", "километра"}, {"кг.", "килограма"}, {"кв.м.", "квадратни_метра"}, {"кв.", "квартал"},
    {"хил.", "хиляди"}, {"акад.", "академик"}, {"англ.", "английски"}, {"доц.", "доцент"},
    {"инж.", "инженер"}, {"изд.", "издание"}, {"бр.", "броя"}, {"пл.", "площад"},
    {"обл.", "област"}, {"вж.", "виж"}, {"вкл.", "включително"}, {"зам.", "заместник"},
    {"полк.", "полковник"}, {"проц.", "процента"}, {"год.", "година"}, {"р-н", "район"},
    {"авг.", "август"}, {"апр.", "април"}, {"септ.", "септември"}, {"окт.", "октомври"},
    {"ноем.", "ноември"}, {"дек.", "декември"}, {"февр.", "февруари"}, {"%", "процента"},
    {"$", "долара"}, {"€", "евро"}, {"+", "плюс"}, {"=", "равно"}, {"&", "и"}, {"§", "параграф"},
    {"°", "градуса"},
};

// Devoicing, applied again after the space pass has joined the words, catches the first of
// two voiced consonants at a word's end ("грозд" → "грост") and дж, дз before a voiceless
// sound. It is the only devoicing of в, so that the preposition в takes the voicing of the
// next word: "в гората" keeps its в, "в къщи" is "фкъщи".
constexpr ExpansionRow expansions[] = {
    {"#", "#"},  // row 0 is never applied
    {"б", "п"}, {"в", "ф"}, {"г", "к"}, {"д", "т"}, {"ж", "ш"}, {"з", "с"},
};

constexpr VoiceRules rules = {
    // A voiced consonant devoices before these, and before a space.
    .follower_letters = "пфктшсхцчщ.,;:!?…()\"'«»„“–—-_",
    .expansions = expansions,
    .letter_rule_from = "н",
    .letter_rule_to = "ŋ",
    .letter_rule_followers = "кгkg",
    // A space between two vowels stays, as a short pause; all others join the words.
    .space_keep_letters = "аеиоуъюяыэ",
    .pair_from = "бгджз",
    .pair_to = "пктшс",
};

// A consonant before a vowel, spelled for that vowel: after a voiceless consonant the vowel
// starts softly (breathy after a stop), к is made further forward and л is clear before е and
// и, and к's burst is lower before о and у. Each pair is a unit, and so is each pair with г, ч or с after it, for the same reason as
// the vowel units above ("шест." stays a word).
enum class Place { lips, ridge, velum, hushing };
enum class Start { plain, soft, released };

struct ConsonantBeforeVowel {
    const char* letter;
    const char* before_open;   // spelling before а ъ
    const char* before_round;  // before о у
    const char* before_front;  // before е и
    Start start;
    Place place;
};
constexpr ConsonantBeforeVowel consonants_before_vowels[] = {
    {"п", "п", "п", "п", Start::released, Place::lips},
    {"т", "т", "т", "т", Start::released, Place::ridge},
    {"к", "к", "\uE200", "ќ", Start::released, Place::velum},
    {"ф", "ф", "ф", "ф", Start::soft, Place::lips},
    {"с", "с", "с", "с", Start::soft, Place::ridge},
    {"ш", "ш", "ш", "ш", Start::soft, Place::hushing},
    {"х", "х", "х", "х", Start::soft, Place::velum},
    {"ц", "ц", "ц", "ц", Start::soft, Place::ridge},
    {"ч", "ч", "ч", "ч", Start::soft, Place::hushing},
    {"щ", "шт", "шт", "шт", Start::released, Place::ridge},
    {"л", "л", "л", "ľ", Start::plain, Place::ridge},
};

// The phonemes of the vowels starting after a stop's release, and their symbols.
constexpr const char* place_names[] = {"lab", "alv", "vel"};

std::string released_symbol(Place place, int vowel) {
    return private_symbol(0x100 + static_cast<int>(place) * 8 + vowel);
}

enum class Row { open, round, front };

struct VowelAfterConsonant {
    const char* letter;
    const char* soft[4];  // its spelling after a voiceless consonant, by place
    Row row;
};
constexpr VowelAfterConsonant vowels_after_consonants[] = {
    {"а", {"α", "А", "Α", "ӓ"}, Row::open},  {"ъ", {"ψ", "Ъ", "Ψ", "ӛ"}, Row::open},
    {"о", {"ο", "О", "Ο", "ӧ"}, Row::round}, {"у", {"υ", "У", "Υ", "ӱ"}, Row::round},
    {"е", {"ε", "Е", "Ε", "ӭ"}, Row::front}, {"и", {"ι", "И", "Ι", "ӥ"}, Row::front},
};

// The consonant c's own spelling before a vowel of that row.
const char* consonant_spelling(const ConsonantBeforeVowel& c, Row row) {
    switch (row) {
        case Row::open:
            return c.before_open;
        case Row::round:
            return c.before_round;
        case Row::front:
            return c.before_front;
    }
    return c.letter;
}

// The vowel (in the order of the table above) after consonant c.
std::string vowel_spelling(const ConsonantBeforeVowel& c, int vowel) {
    switch (c.start) {
        case Start::plain:
            return vowels_after_consonants[vowel].letter;
        case Start::soft:
            return vowels_after_consonants[vowel].soft[static_cast<int>(c.place)];
        case Start::released:
            return released_symbol(c.place, vowel);
    }
    return {};
}

// Numbers as words: the lists of frontend/number_words.h. Ordinals are written masculine; the
// endings give the feminine and the neuter (стотен → стотна, стотно; втори → втора, второ).
constexpr KeyedList number_words[] = {
    {"digits", "нула едно две три четири пет шест седем осем девет"},
    {"masculine", "един два"},
    {"feminine", "една две"},
    {"teens", "десет единадесет дванадесет тринадесет четиринадесет петнадесет шестнадесет "
              "седемнадесет осемнадесет деветнадесет"},
    {"tens", "двадесет тридесет четиридесет петдесет шестдесет седемдесет осемдесет деветдесет"},
    {"hundreds", "сто двеста триста четиристотин петстотин шестстотин седемстотин осемстотин "
                 "деветстотин"},
    {"thousand", "хиляда хиляди"},
    {"million", "милион милиона"},
    {"billion", "милиард милиарда"},
    {"ordinals", "първи втори трети четвърти пети шести седми осми девети"},
    {"ordinal_teens", "десети единадесети дванадесети тринадесети четиринадесети петнадесети "
                      "шестнадесети седемнадесети осемнадесети деветнадесети"},
    {"ordinal_tens", "двадесети тридесети четиридесети петдесети шестдесети седемдесети "
                     "осемдесети деветдесети"},
    {"ordinal_hundreds", "стотен двестотен тристотен четиристотен петстотен шестстотен "
                         "седемстотен осемстотен деветстотен"},
    {"ordinal_scales", "хиляден милионен милиарден"},
    {"endings", "ен на но и а о"},
    {"and", "и"},
    {"minus", "минус"},
    {"point", "цяло"},
    {"times", "по"},
    {"times_letters", "х x"},
    {"masculine_suffixes", "ви ри ти ми"},
    {"feminine_suffixes", "ва ра та ма"},
    {"neuter_suffixes", "во ро то мо"},
    {"year_words", "г. год."},
    {"year", "година"},
    {"months", "януари февруари март април май юни юли август септември октомври ноември "
               "декември"},
    {"masculine_nouns", "лв. лев лева ч. час часа км. километър километра кг. килограм "
                        "килограма метър метра долар долара градус градуса ден дни път пъти "
                        "месец месеца век века брой броя млн. милион милиона млрд. милиард "
                        "милиарда етаж етажа човека"},
    {"feminine_nouns", "мин. минута минути ст. стотинка стотинки година години седмица седмици "
                       "сек. секунда секунди стр. страница страници хил. хиляди книга книги "
                       "жена жени глава глави улици"},
};

// Pitch levels from 95 Hz to 149 Hz; the voice's own 110 Hz is level 2.
constexpr int pitch_periods[] = {232, 216, 200, 186, 172, 160, 148};
constexpr const char* pitched_sounds[] = {"a", "y", "o", "u", "e", "i"};
// A sentence starts above the voice's pitch and declines to it; a statement falls below it over
// its last three vowels, a yes/no question dips and rises on its last vowel, a question with a
// question word comes down from above, and the vowels before a comma go up.
constexpr KeyedList intonation[] = {
    {"body", "4 3 2"},
    {"statement", "2 1 0"},
    {"question", "2 3 6"},
    {"asking", "4 3 2"},
    {"comma", "3 4"},
    {"question_words", "как какво кой коя кое кои кога къде защо колко чий чия чие накъде "
                       "откъде докога"},
};

// clang-format on

}  // namespace

namespace {

std::vector<SoundRecipe> base_sounds() {
    std::vector<SoundRecipe> list(std::begin(sounds), std::end(sounds));
    const Transitions& transitions = voice_transitions(sounds);
    list.insert(list.end(), transitions.sounds.begin(), transitions.sounds.end());
    return list;
}

bool is_vowel(const char* name) {
    return std::find_if(std::begin(pitched_sounds), std::end(pitched_sounds), [name](auto v) {
               return std::string(v) == name;
           }) != std::end(pitched_sounds);
}

// The breathy start after a stop's release stays at the voice's own pitch, a little above the
// falling end of a statement, as the voicing after a voiceless stop begins higher; the
// intonation's table of pitched sounds has no room for 18 more either.
bool is_released_start(const char* name) {
    return std::string(name).ends_with("_rel");
}

// Every voiced tonal sound that is not a vowel.
std::span<const char* const> carried_sounds() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const SoundRecipe& s : base_sounds()) {
            if (s.kind == K::T && s.make != M::silence && !is_vowel(s.name) &&
                !is_released_start(s.name)) {
                list.push_back(s.name);
            }
        }
        return list;
    }();
    return names;
}

}  // namespace

std::span<const SoundRecipe> voice_sounds() {
    static const std::vector<SoundRecipe> all = [] {
        static std::deque<std::string> names;  // the variants' names stay put
        std::vector<SoundRecipe> list = base_sounds();
        const std::size_t base_count = list.size();
        const PitchLevels& levels = voice_pitch_levels();
        for (std::span<const char* const> group : {levels.sounds, levels.carried}) {
            for (const char* name : group) {
                const SoundRecipe base = *std::find_if(
                    list.begin(), list.begin() + static_cast<std::ptrdiff_t>(base_count),
                    [name](const SoundRecipe& s) { return std::string(s.name) == name; });
                for (int level = 0; level < static_cast<int>(levels.periods.size()); ++level) {
                    if (level == levels.base_level) {
                        continue;
                    }
                    SoundRecipe variant = base;
                    variant.name =
                        names.emplace_back(std::string(name) + "_p" + std::to_string(level))
                            .c_str();
                    variant.period = levels.periods[level];
                    const int base_period = levels.periods[levels.base_level];
                    variant.repeats =
                        std::max(1, static_cast<int>(std::lround(static_cast<double>(base.repeats) *
                                                                 base_period / variant.period)));
                    list.push_back(variant);
                }
            }
        }
        return list;
    }();
    return all;
}

const PitchLevels& voice_pitch_levels() {
    static const PitchLevels levels = {pitch_periods, 2, pitched_sounds, carried_sounds()};
    return levels;
}

std::span<const KeyedList> voice_intonation() {
    return intonation;
}

std::span<const KeyedList> voice_number_words() {
    return number_words;
}

std::span<const Phoneme> voice_phonemes() {
    static const std::vector<Phoneme> all = [] {
        static std::deque<std::string> texts;  // the generated phonemes' texts stay put
        std::vector<Phoneme> list(std::begin(phonemes), std::end(phonemes));
        for (const Place place : {Place::lips, Place::ridge, Place::velum}) {
            for (int v = 0; v < static_cast<int>(std::size(pitched_sounds)); ++v) {
                const std::string vowel = pitched_sounds[v];
                const std::string start =
                    vowel + "_" + place_names[static_cast<int>(place)] + "_rel";
                list.push_back({texts.emplace_back(released_symbol(place, v)).c_str(),
                                texts.emplace_back(start + " " + vowel).c_str()});
            }
        }
        const Transitions& transitions = voice_transitions(sounds);
        list.insert(list.end(), transitions.phonemes.begin(), transitions.phonemes.end());
        return list;
    }();
    return all;
}

std::span<const SoundJoin> voice_joins() {
    return voice_transitions(sounds).joins;
}

const char* space_unit_phonemes() {
    return "_";
}

std::span<const LetterUnit> voice_units() {
    static const std::vector<LetterUnit> all = [] {
        static std::deque<std::string> texts;  // the generated units' texts stay put
        std::vector<LetterUnit> list(std::begin(units), std::end(units));
        auto add = [&list](const std::string& text, const std::string& spelling) {
            const char* t = texts.emplace_back(text).c_str();
            list.push_back({t, texts.emplace_back(spelling).c_str()});
        };
        for (const ConsonantBeforeVowel& c : consonants_before_vowels) {
            for (int k = 0; k < static_cast<int>(std::size(vowels_after_consonants)); ++k) {
                const VowelAfterConsonant& v = vowels_after_consonants[k];
                const std::string text = std::string(c.letter) + v.letter;
                const std::string spelling =
                    std::string(consonant_spelling(c, v.row)) + vowel_spelling(c, k);
                add(text, spelling);
                for (const char* next : {"г", "ч", "с"}) {
                    add(text + next, spelling + next);
                }
            }
        }
        const Transitions& transitions = voice_transitions(sounds);
        list.insert(list.end(), transitions.units.begin(), transitions.units.end());
        return list;
    }();
    return all;
}

std::span<const Abbreviation> voice_abbreviations() {
    return abbreviations;
}

const VoiceRules& voice_rules() {
    return rules;
}

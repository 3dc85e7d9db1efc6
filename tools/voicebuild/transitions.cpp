#include "tools/voicebuild/transitions.h"

#include <algorithm>
#include <deque>
#include <string>

#include "platform/utf8.h"

namespace {

struct Place {
    const char* name;
    double f1_scale;  // a closure or narrowing lowers F1
    double f2, f3;    // the locus
};

constexpr Place lips{"lab", 0.9, 800, 2200};
constexpr Place ridge{"alv", 0.9, 1700, 2700};
constexpr Place hushing{"hush", 0.9, 1900, 2400};
constexpr Place velum{"vel", 0.9, 1900, 2300};
// The velum meets а ъ о у further back than е и: F2 lower, and F3 down towards it.
constexpr Place velum_back{"vel", 0.9, 1500, 2000};
constexpr double back_vowel_f2 = 1500;  // а ъ о у lie below it, е и above
constexpr const Place* places[] = {&lips, &ridge, &hushing, &velum};
// The dark л, whose back of the tongue rises towards the velum: vowels only end towards it,
// and what follows it starts from the plain vowel.
constexpr Place dark_l{"dark", 0.9, 950, 2800};
constexpr double towards_locus = 0.5;  // how far the first or last period lies towards it
constexpr double start_db = -3;        // under the vowel, which the start swells into
constexpr double end_db = -7;  // the vowel fades as the consonant closes
constexpr double fade_db = -8;  // before a pause

// After a voiceless stop a liquid starts breathy, as a vowel does: the glottis is still
// closing when the tongue is already in place. Its first period is mostly breath, through the
// liquid's own F2 and F3.
constexpr const char* voiceless_stops[] = {"p", "t", "k"};
struct LiquidStart {
    const char* sound;   // the liquid's first sound, which the breathy period comes before
    const char* liquid;  // the recipe it is made from
};
constexpr LiquidStart liquid_starts[] = {{"l", "l"}, {"l_front", "l_front"}, {"tap", "r"}};
constexpr double breathy_liquid_db = -6;
constexpr double breath_over_voicing_db = 3;

// The nasals, whose resonance and antiresonance the vowel before them takes on as it is
// nasalised.
struct Nasal {
    const char* sound;
    const Place* place;
};
constexpr Nasal nasals[] = {{"m", &lips}, {"n", &ridge}, {"ng", &velum}};

struct VoicedConsonant {
    const char* letter;
    const Place* place;
};
// Not г: the units that end in г (a syllable with the г after it, so that "г." is not
// taken for an abbreviation inside a word) would spell it apart from its vowel; a join puts
// its vowel's start after its release instead.
constexpr VoicedConsonant voiced_consonants[] = {
    {"м", &lips},  {"б", &lips},  {"в", &lips},  {"н", &ridge},
    {"д", &ridge}, {"з", &ridge}, {"р", &ridge}, {"ж", &hushing},
};

// The first sound of each consonant, by the place the vowel before it moves towards.
struct ConsonantStart {
    const char* sound;
    const Place* place;
};
constexpr ConsonantStart consonant_starts[] = {
    {"cl_lab", &lips},  {"vb_lab", &lips},     {"v", &lips},       {"cl_alv", &ridge},
    {"vb_alv", &ridge}, {"z", &ridge},         {"l", &dark_l},     {"l_front", &ridge},
    {"tap", &ridge},    {"cl_hush", &hushing}, {"zh", &hushing},   {"j", &hushing},
    {"jg", &hushing},   {"cl_vel", &velum},    {"vb_vel", &velum}, {"f", &lips},
    {"s", &ridge},      {"sh", &hushing},      {"h", &velum},
};

struct Vowel {
    const char* letter;
    const char* sound;
};
constexpr Vowel vowels[] = {{"а", "a"}, {"ъ", "y"}, {"о", "o"}, {"у", "u"}, {"е", "e"}, {"и", "i"}};

// A phoneme symbol of its own for each place and vowel.
std::string symbol(int place, int vowel) {
    return private_symbol(place * 8 + vowel);
}

SoundRecipe towards(const SoundRecipe& vowel, const Place& consonant, const char* name, double db) {
    const bool back = vowel.formants[1].freq < back_vowel_f2;
    const Place& place = &consonant == &velum && back ? velum_back : consonant;
    SoundRecipe s = vowel;
    s.name = name;
    s.level_db = vowel.level_db + db;
    s.repeats = 1;
    s.step = 0.8;
    s.formants[0].freq = place.f1_scale * vowel.formants[0].freq;
    s.formants[1].freq += towards_locus * (place.f2 - vowel.formants[1].freq);
    s.formants[2].freq += towards_locus * (place.f3 - vowel.formants[2].freq);
    return s;
}

int place_index(const Place* place) {
    return static_cast<int>(std::find(std::begin(places), std::end(places), place) -
                            std::begin(places));
}

class Maker {
public:
    explicit Maker(std::span<const SoundRecipe> base_sounds) : base_(base_sounds) {}

    Transitions make() {
        for (int v = 0; v < static_cast<int>(std::size(vowels)); ++v) {
            const SoundRecipe& vowel = find(vowels[v].sound);
            for (const Place* place : places) {
                add_start(vowel, v, *place);
                add_end(vowel, *place);
            }
            add_end(vowel, dark_l);
            add_fade(vowel);
            // г has no units of its own with the vowel after it (see voiced_consonants): its
            // release is joined to the vowel's start from the velum instead.
            out_.joins.push_back({"g", vowel.name, keep(name(vowel, velum.name, "von"))});
            for (const Nasal& nasal : nasals) {
                SoundRecipe s =
                    towards(vowel, *nasal.place, keep(name(vowel, nasal.sound, "noff")), end_db);
                s.nasal_pole = find(nasal.sound).nasal_pole;
                s.nasal_zero = find(nasal.sound).nasal_zero;
                out_.sounds.push_back(s);
                out_.joins.push_back({vowel.name, nasal.sound, s.name});
            }
        }
        for (const LiquidStart& start : liquid_starts) {
            add_breathy_start(start);
        }
        add_units();
        return out_;
    }

private:
    const SoundRecipe& find(const char* name) const {
        return *std::find_if(base_.begin(), base_.end(),
                             [name](const SoundRecipe& s) { return std::string(s.name) == name; });
    }

    const char* keep(std::string s) { return texts_.emplace_back(std::move(s)).c_str(); }

    static std::string name(const SoundRecipe& vowel, const char* place, const char* what) {
        return std::string(vowel.name) + "_" + place + "_" + what;
    }

    void add_start(const SoundRecipe& vowel, int v, const Place& place) {
        const char* start = keep(name(vowel, place.name, "von"));
        out_.sounds.push_back(towards(vowel, place, start, start_db));
        out_.phonemes.push_back(
            {keep(symbol(place_index(&place), v)), keep(std::string(start) + " " + vowel.name)});
    }

    void add_end(const SoundRecipe& vowel, const Place& place) {
        const char* end = keep(name(vowel, place.name, "off"));
        out_.sounds.push_back(towards(vowel, place, end, end_db));
        for (const ConsonantStart& c : consonant_starts) {
            if (c.place == &place) {
                out_.joins.push_back({vowel.name, c.sound, end});
            }
        }
    }

    // Before a pause the vowel dies away over two quieter periods of itself.
    void add_fade(const SoundRecipe& vowel) {
        SoundRecipe s = vowel;
        s.name = keep(std::string(vowel.name) + "_fade");
        s.level_db = vowel.level_db + fade_db;
        s.repeats = 2;
        s.step = 0.5;
        out_.sounds.push_back(s);
        for (const char* pause : {"space", "sil"}) {
            out_.joins.push_back({vowel.name, pause, s.name});
        }
    }

    void add_breathy_start(const LiquidStart& start) {
        SoundRecipe s = find(start.liquid);
        s.name = keep(std::string(start.liquid) + "_rel");
        s.make = Make::voiced_fricative;
        s.level_db += breathy_liquid_db;
        s.repeats = 1;
        s.step = 0.6;
        s.noise = breath_noise(s);
        s.noise_db = breath_over_voicing_db;
        out_.sounds.push_back(s);
        for (const char* stop : voiceless_stops) {
            out_.joins.push_back({stop, start.sound, s.name});
        }
    }

    void add_units() {
        for (const VoicedConsonant& c : voiced_consonants) {
            for (int v = 0; v < static_cast<int>(std::size(vowels)); ++v) {
                const std::string text = std::string(c.letter) + vowels[v].letter;
                const std::string spelling =
                    std::string(c.letter) + symbol(place_index(c.place), v);
                out_.units.push_back({keep(text), keep(spelling)});
                for (const char* next : {"г", "ч", "с"}) {
                    out_.units.push_back({keep(text + next), keep(spelling + next)});
                }
            }
        }
    }

    std::span<const SoundRecipe> base_;
    std::deque<std::string> texts_;
    Transitions out_;
};

}  // namespace

std::string private_symbol(int n) {
    std::string out;
    append_utf8(out, static_cast<char32_t>(0xE000 + n));
    return out;
}

const Transitions& voice_transitions(std::span<const SoundRecipe> base_sounds) {
    static Maker maker(base_sounds);  // holds the names and spellings
    static const Transitions transitions = maker.make();
    return transitions;
}

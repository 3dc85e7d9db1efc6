// Measures the committed voice's sounds: formants, pitch, frication's frequencies, seams, levels.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "tests/voice/sound_analysis.h"
#include "tools/voicebuild/voice_table.h"

namespace {

const std::string voice_dir = KIVO_SOURCE_VOICE_DIR;

struct ListedSound {
    std::string file;
    bool tonal = false;
    int repeats = 0;
};

// The sound list by file stem ("a" for zvuci/a.wav).
std::map<std::string, ListedSound> sound_list() {
    std::map<std::string, ListedSound> sounds;
    std::ifstream in(voice_dir + "/zvuci.txt");
    int index;
    while (in >> index && index >= 0) {
        ListedSound s;
        std::string kind;
        double step;
        in >> s.file >> kind;
        s.tonal = kind == "T";
        if (s.tonal) {
            in >> s.repeats >> step;
        }
        const std::string stem = s.file.substr(s.file.rfind('/') + 1);
        sounds[stem.substr(0, stem.size() - 4)] = s;
    }
    return sounds;
}

std::vector<double> sound(const std::string& stem) {
    return read_wav_samples(voice_dir + "/" + sound_list().at(stem).file);
}

double max_abs(const std::vector<double>& s) {
    double m = 0;
    for (double x : s) {
        m = std::max(m, std::abs(x));
    }
    return m;
}

std::size_t first_sound(const std::vector<double>& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) {
        ++i;
    }
    return i;
}

// Where a Bulgarian man's stressed vowels sit: а open and central, ъ mid and back of central.
struct VowelTarget {
    const char* stem;
    double f1, f2;
};
constexpr VowelTarget vowel_targets[] = {
    {"i", 310, 2200}, {"e", 550, 1800}, {"a", 850, 1300},
    {"y", 530, 1250}, {"o", 550, 900},  {"u", 340, 800},
};

TEST(VoiceSounds, VowelFormantsLieWithinTwelvePercentOfTheTargets) {
    for (const VowelTarget& v : vowel_targets) {
        const std::vector<double> peaks = formant_peaks(sound(v.stem));
        ASSERT_GE(peaks.size(), 2u) << v.stem;
        EXPECT_NEAR(peaks[0], v.f1, 0.12 * v.f1) << "F1 of " << v.stem;
        EXPECT_NEAR(peaks[1], v.f2, 0.12 * v.f2) << "F2 of " << v.stem;
    }
}

// The voice's own pitch, or for a pitch variant "<vowel>_p<k>" the pitch of its level.
double intended_pitch(const std::string& stem) {
    const std::size_t mark = stem.rfind("_p");
    const PitchLevels& levels = voice_pitch_levels();
    if (mark == std::string::npos || mark + 2 >= stem.size()) {
        return 110.25;
    }
    return static_cast<double>(analysis_rate) / levels.periods[std::stoul(stem.substr(mark + 2))];
}

TEST(VoiceSounds, EveryVoicedPeriodRepeatsAtItsPitch) {
    int variants = 0;
    for (const auto& [stem, listed] : sound_list()) {
        if (!listed.tonal) {
            continue;
        }
        const std::vector<double> period = sound(stem);
        ASSERT_FALSE(period.empty()) << stem;
        if (max_abs(period) == 0)
            continue;  // the silent periods
        const double intended = intended_pitch(stem);
        variants += intended != 110.25;
        EXPECT_NEAR(pitch_hz(repeated(period, 10)), intended, 0.05 * intended) << stem;
    }
    EXPECT_GT(variants, 0);
}

TEST(VoiceSounds, NoPeriodJumpsAtItsSeam) {
    for (const auto& [stem, listed] : sound_list()) {
        if (!listed.tonal) {
            continue;
        }
        const std::vector<double> period = sound(stem);
        EXPECT_LE(seam_step(period), largest_inner_step(period)) << stem;
    }
}

// Their steady part; the cross-fades into and out of the neighbours add to it.
TEST(VoiceSounds, VowelsLastFortyFiveToEightyMilliseconds) {
    for (const VowelTarget& v : vowel_targets) {
        const ListedSound listed = sound_list().at(v.stem);
        const double ms = 1000.0 * listed.repeats * sound(v.stem).size() / analysis_rate;
        EXPECT_GE(ms, 45) << v.stem;
        EXPECT_LE(ms, 80) << v.stem;
    }
}

TEST(VoiceSounds, SibilantsAreSharperThanTheVelarFricative) {
    auto centroid = [](const char* stem) {
        const std::vector<double> s = sound(stem);
        return frequency_centroid(s, first_sound(s), s.size());
    };
    const double s = centroid("s"), sh = centroid("sh"), h = centroid("h");
    EXPECT_GT(s, sh);
    EXPECT_GT(sh, h);
    EXPECT_GT(s, 5000);
    EXPECT_LT(h, 2500);
}

// A hiss has little below 800 Hz, where a noise band too broad puts a murmur under it.
TEST(VoiceSounds, VoicelessNoisesCarryLittleBelowEightHundredHertz) {
    for (const char* stem : {"f", "s", "sh", "h", "ts", "ch"}) {
        const std::vector<double> s = sound(stem);
        EXPECT_LT(power_share_below(s, first_sound(s), s.size(), 800), 0.12) << stem;
    }
}

TEST(VoiceSounds, VowelsAreLoudestAndSibilantsAboutTenDecibelsBelow) {
    auto level = [](const char* stem) {
        const std::vector<double> s = sound(stem);
        const std::size_t from = first_sound(s);
        // The steady middle of a noise, the whole of a period.
        const std::size_t margin = (s.size() - from) / 4;
        return rms_db(s, from + margin, s.size() - margin);
    };
    double quietest_vowel = 1e9;
    for (const VowelTarget& v : vowel_targets) {
        quietest_vowel = std::min(quietest_vowel, level(v.stem));
    }
    const double a = level("a");
    for (const char* stem : {"m", "n", "l", "v", "z", "zh", "s", "sh", "f", "h"}) {
        EXPECT_LT(level(stem), quietest_vowel) << stem;
    }
    for (const char* stem : {"s", "sh"}) {
        EXPECT_NEAR(a - level(stem), 10, 3) << stem;
    }
    for (const char* stem : {"f", "h"}) {
        EXPECT_LT(level(stem), level("sh")) << stem;
    }
}

// A voiced fricative is spoken as three periods whose frication differs, so the noise does not
// repeat with the voice: above the voicing (second differences stress the highs) the periods
// are nearly uncorrelated, while one period repeated would correlate fully.
TEST(VoiceSounds, VoicedFricativesChangeTheirNoiseFromPeriodToPeriod) {
    auto highs = [](const std::vector<double>& s) {
        std::vector<double> d;
        for (std::size_t i = 2; i < s.size(); ++i) {
            d.push_back(s[i] - 2 * s[i - 1] + s[i - 2]);
        }
        return d;
    };
    auto correlation = [](const std::vector<double>& a, const std::vector<double>& b) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            ab += a[i] * b[i];
            aa += a[i] * a[i];
            bb += b[i] * b[i];
        }
        return ab / std::sqrt(aa * bb);
    };
    for (const std::string stem : {"v", "z", "zh"}) {
        const std::vector<double> first = highs(sound(stem)), second = highs(sound(stem + "_2")),
                                  third = highs(sound(stem + "_3"));
        EXPECT_LT(std::abs(correlation(first, second)), 0.5) << stem;
        EXPECT_LT(std::abs(correlation(second, third)), 0.5) << stem;
    }
}

TEST(VoiceSounds, NoisesFadeInAndOut) {
    for (const char* stem : {"s", "sh", "f", "h"}) {
        const std::vector<double> s = sound(stem);
        const double peak = max_abs(s);
        EXPECT_LT(std::abs(s.front()), 0.02 * peak) << stem;
        EXPECT_LT(std::abs(s.back()), 0.02 * peak) << stem;
    }
}

}  // namespace

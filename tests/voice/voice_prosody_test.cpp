// The default voice's prosody, measured in rendered speech: yes/no questions rise at their end
// and statements fall, against the utterance's median pitch; a page of prose lasts as long as
// a calm reader takes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"
#include "frontend/voice_folder.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "platform/sound_output.h"
#include "tests/support/temp_folder.h"
#include "tests/voice/sound_analysis.h"

namespace fs = std::filesystem;

namespace {

class Prosody : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<SpeechEngine>(nullptr);
        engine_->trace = nullptr;
        ASSERT_TRUE(set_voice_folder(*engine_, KIVO_SOURCE_VOICE_DIR));
        ASSERT_TRUE(load_voice(*engine_));
        allocate_buffers(*engine_);
    }

    // utf8 read as kivo-say --utf8 reads it: a written accent stresses its vowel.
    std::vector<double> rendered(const std::string& utf8) {
        TempFolder folder;
        const std::string out = (folder.path() / "out.wav").string();
        engine_->settings.play = 0;
        engine_->settings.write_wav = 1;
        std::snprintf(engine_->settings.output_path, sizeof engine_->settings.output_path, "%s",
                      out.c_str());
        speak_utterance(*engine_, utf8_to_speech_text(utf8));
        return read_wav_samples(out);
    }

    SpeechEngine& engine() { return *engine_; }

private:
    std::unique_ptr<SpeechEngine> engine_;
};

// Counts the samples of every played image instead of playing them.
class SampleCounter : public SoundOutput {
public:
    void play(const std::uint8_t*, std::size_t bytes) override {
        samples += (bytes - wav_header_size) / 2;
    }
    void stop() override {}
    std::size_t samples = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Pitch of 40 ms frames every 10 ms where the speech is within 6 dB of its loudest (the vowels
// and the louder sonorants; the noises are quieter), and the pitch of the last vowel.
// The strongest autocorrelation lag within the voice's range, 80 to 200 Hz, so that a fading
// period is not taken for half of one.
double voice_pitch_hz(const std::vector<double>& s, std::size_t from, std::size_t length) {
    const int shortest = analysis_rate / 200, longest = analysis_rate / 80;
    int best_lag = shortest;
    double best = -1e300;
    for (int lag = shortest; lag <= longest; ++lag) {
        double sum = 0;
        for (std::size_t i = from; i + static_cast<std::size_t>(lag) < from + length; ++i) {
            sum += s[i] * s[i + static_cast<std::size_t>(lag)];
        }
        if (sum > best) {
            best = sum;
            best_lag = lag;
        }
    }
    return static_cast<double>(analysis_rate) / best_lag;
}

struct PitchSummary {
    double median_hz = 0;
    double last_vowel_hz = 0;
};

PitchSummary pitch_summary(const std::vector<double>& speech) {
    const std::size_t frame = analysis_rate / 25, hop = analysis_rate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at + frame <= speech.size(); at += hop) {
        levels.push_back(rms_db(speech, at, at + frame));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    auto pitch_at = [&](std::size_t k) { return voice_pitch_hz(speech, k * hop, frame); };
    std::vector<double> voiced;
    std::size_t stretch_start = 0, stretch_end = 0;  // the last loud stretch
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (levels[k] < loudest - 6) {
            continue;
        }
        voiced.push_back(pitch_at(k));
        if (k != stretch_end) {
            stretch_start = k;
        }
        stretch_end = k + 1;
    }
    // Its last 30 ms: the end of the last vowel, before it fades out.
    std::vector<double> vowel;
    for (std::size_t k =
             std::max(stretch_start, stretch_end - std::min<std::size_t>(stretch_end, 3));
         k < stretch_end; ++k) {
        vowel.push_back(pitch_at(k));
    }
    return {median(voiced), median(vowel)};
}

TEST_F(Prosody, YesNoQuestionsRiseAtTheirEnd) {
    for (const char* question : {"Идваш ли?", "Гладен ли си?", "Ще дойдеш ли утре?",
                                 "Това ли е твоята книга?", "Вали ли навън?"}) {
        const PitchSummary p = pitch_summary(rendered(question));
        EXPECT_GE(p.last_vowel_hz, 1.15 * p.median_hz)
            << question << ": " << p.last_vowel_hz << " Hz at the end, median " << p.median_hz;
    }
}

TEST_F(Prosody, StatementsFallAtTheirEnd) {
    for (const char* statement :
         {"Аз отивам на работа.", "Днес времето е хубаво.", "Тя чете една интересна книга.",
          "Утре сутринта ще вали.", "Той живее в голям град."}) {
        const PitchSummary p = pitch_summary(rendered(statement));
        EXPECT_LE(p.last_vowel_hz, 0.92 * p.median_hz)
            << statement << ": " << p.last_vowel_hz << " Hz at the end, median " << p.median_hz;
    }
}

// A page of about 5,000 characters, cut into utterances as the speaking thread cuts it, lasts
// 300 to 380 seconds at the voice's own settings: close to a calm reader's pace.
TEST_F(Prosody, APageOfProseLastsFiveToSixMinutes) {
    std::ifstream in(fs::path(KIVO_VOICE_TEST_DIR) / "prose_page.txt");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = utf8_to_cp1251(page.str());
    ASSERT_GT(text.size(), 4800u);
    SampleCounter counter;
    engine().sound_output = &counter;
    engine().settings.play = 1;
    engine().settings.write_wav = 0;
    UtteranceScan scan;
    scan.text = text;
    std::string_view utterance;
    while (next_utterance(scan, engine().settings.utterance_length, {}, utterance)) {
        speak_utterance(engine(), utterance);
    }
    engine().sound_output = nullptr;
    const double seconds = static_cast<double>(counter.samples) / analysis_rate;
    EXPECT_GE(seconds, 300);
    EXPECT_LE(seconds, 380);
}

// Where the energy of a word lies, from 0 (its start) to 1 (its end): the energy-weighted mean
// time of its samples between the first and the last within 30 dB of its loudest.
double loudness_centre(const std::vector<double>& s) {
    double peak = 0;
    for (double x : s) {
        peak = std::max(peak, x * x);
    }
    std::size_t first = 0, last = s.size();
    while (first < s.size() && s[first] * s[first] < peak * 1e-3) {
        ++first;
    }
    while (last > first && s[last - 1] * s[last - 1] < peak * 1e-3) {
        --last;
    }
    double weighted = 0, total = 0;
    for (std::size_t k = first; k < last; ++k) {
        weighted += static_cast<double>(k - first) * s[k] * s[k];
        total += s[k] * s[k];
    }
    return total > 0 && last > first + 1 ? weighted / total / static_cast<double>(last - first - 1)
                                         : 0;
}

// The same letters stressed on their first and on their second syllable: the loud part of
// the word moves later with the stress.
TEST_F(Prosody, TheLoudPartOfAWordMovesLaterWithItsStress) {
    const char* pairs[][2] = {{"за́мък", "замъ́к"}, {"па́ра", "пара́"}, {"въ́лна", "вълна́"}};
    for (const auto& pair : pairs) {
        const double early = loudness_centre(rendered(pair[0]));
        const double late = loudness_centre(rendered(pair[1]));
        std::printf("%s %.3f, %s %.3f\n", pair[0], early, pair[1], late);
        EXPECT_GT(late, early + 0.05) << pair[0] << " " << early << ", " << pair[1] << " " << late;
    }
}

}  // namespace

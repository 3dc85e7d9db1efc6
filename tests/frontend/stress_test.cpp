// Stress: the golden cases and passages with the default voice, the stress file's reader
// against files it must survive, and the marks the sounds of an utterance take.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound_table.h"
#include "engine/speech_engine.h"
#include "engine/stress_sound.h"
#include "frontend/lower_case.h"
#include "frontend/speak_utterance.h"
#include "frontend/stress_display.h"
#include "frontend/stress_file.h"
#include "frontend/voice_loader.h"
#include "frontend/word_stress.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string acute = "\u0301";

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DefaultVoiceStress : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<SpeechEngine>(nullptr, KIVO_SOURCE_VOICE_DIR);
        ASSERT_TRUE(load_voice(*engine_));
        ASSERT_TRUE(engine_->text.stress.loaded);
    }

    // As kivo-say --utf8 --stress prints it.
    std::string stressed(const std::string& utf8) {
        return stressed_text(*engine_, utf8_to_speech_text(utf8));
    }

    std::unique_ptr<SpeechEngine> engine_;
};

TEST_F(DefaultVoiceStress, GoldenCases) {
    std::ifstream in(fs::path(KIVO_CASES_DIR) / "stress.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t arrow = line.find("] -> ");
        if (line.empty() || line[0] == '#' || arrow == std::string::npos) {
            continue;
        }
        EXPECT_EQ(stressed(line.substr(1, arrow - 1)), line.substr(arrow + 5))
            << "stress.txt:" << number;
        ++cases;
    }
    EXPECT_GT(cases, 20);
}

struct PassageScore {
    int words = 0;  // of two or more syllables
    int right = 0;
    std::string misses;
};

// Lower case, in UTF-8, the written accents kept.
std::string folded(const std::string& utf8) {
    std::string text = utf8_to_speech_text(utf8);
    fold_to_lower_case(text.data(), text.size());
    std::string out;
    for (char c : text) {
        out += c == written_stress_mark ? acute : cp1251_to_utf8(std::string(1, c));
    }
    return out;
}

std::vector<std::string> words_of(const std::string& utf8) {
    std::vector<std::string> words;
    std::string word;
    for (char c : utf8 + " ") {
        if (std::string(" \n,.!?;:-").find(c) != std::string::npos) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

int syllables(const std::string& utf8) {
    int count = 0;
    for (char c : utf8_to_cp1251(utf8)) {
        count +=
            std::string_view("\xE0\xE5\xE8\xEE\xF3\xFA\xFE\xFF").find(c) != std::string_view::npos;
    }
    return count;
}

std::string without_accents(std::string text) {
    for (std::size_t at; (at = text.find(acute)) != std::string::npos;) {
        text.erase(at, acute.size());
    }
    return text;
}

// The passage's words of two or more syllables as annotated against the voice's reading of
// the passage with its accents taken out.
PassageScore score_passage(const std::string& annotated, const std::string& spoken) {
    const std::vector<std::string> expected = words_of(folded(annotated));
    const std::vector<std::string> got = words_of(spoken);
    EXPECT_EQ(expected.size(), got.size());
    PassageScore score;
    for (std::size_t k = 0; k < expected.size() && k < got.size(); ++k) {
        if (syllables(without_accents(expected[k])) < 2) {
            continue;  // one syllable: nothing to show
        }
        ++score.words;
        if (got[k] == expected[k]) {
            ++score.right;
        } else {
            score.misses += " " + expected[k] + "/" + got[k];
        }
    }
    return score;
}

// stress_passage.txt is the passage the lexicon's rules were tuned on; stress_passage_aside.txt
// was written at the same time and never tuned on. Both are our own everyday Bulgarian, each
// word of two or more syllables marked as we say it.
TEST_F(DefaultVoiceStress, PassagesAreStressedRightForNineWordsInTen) {
    for (const char* name : {"stress_passage.txt", "stress_passage_aside.txt"}) {
        const std::string annotated = file_text(fs::path(KIVO_CASES_DIR) / name);
        const PassageScore score = score_passage(annotated, stressed(without_accents(annotated)));
        ASSERT_GE(score.words, 150) << name;
        const double share = static_cast<double>(score.right) / score.words;
        std::printf("%s: %d of %d words stressed right (%.1f%%)\n", name, score.right, score.words,
                    100.0 * share);
        EXPECT_GE(share, 0.9) << name << ", missed:" << score.misses;
    }
}

// A stress file of its own: a lexicon of two paradigms written out of order, a model, and
// words the reader must leave out.
class StressFile : public ::testing::Test {
protected:
    Stress& load(const std::string& utf8_tokens) {
        const std::string path = folder_.write("udarenia.txt", utf8_to_cp1251(utf8_tokens));
        EXPECT_TRUE(load_stress(engine_, path.c_str()));
        return engine_.text.stress;
    }
    int place(const char* utf8_word) {
        return stress_place(engine_.text.stress, utf8_to_cp1251(utf8_word));
    }

    TempFolder folder_;
    SpeechEngine engine_{nullptr};
};

TEST_F(StressFile, WordsAreFoundByStemAndEndingElseByTheModel) {
    load(
        "vowels аеиоуъюя unstressed 2 се и "
        "patterns 2 3 - 1 ове 1 овете 2  2 а 2 ата 3 "
        "words 3 книг 1 град 0 жен 1 "
        "model 3 - 2 ия 3 ост 2");
    const struct {
        const char* word;
        int place;
    } cases[] = {
        {"град", 1},      {"градове", 1}, {"градовете", 2}, {"книга", 2},   {"книгата", 3},
        {"жената", 3},    {"се", 0},      {"и", 0},         {"история", 3}, {"радост", 2},
        {"непознато", 2}, {"градо", 2},   {"книг", 2},      {"", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place(c.word), c.place) << c.word;
    }
}

// Stems that begin one another, a stem listed twice, stems of Latin and Cyrillic letters side
// by side: the longest stem whose paradigm has the rest of the word decides, a stem listed
// twice is tried in the file's order, and a word no stem takes goes to the model.
TEST_F(StressFile, TheLongestStemWithTheWordsEndingDecides) {
    load(
        "vowels аеиоуъюяaeiou "
        "patterns 3 1 а 2 1 и 3 2 - 4 ата 5 "
        "words 9 водоп 2 вод 0 book 1 во 2 вод 1 водн 1 boo 0 - 2 в 0 "
        "model 1 - 1");
    const struct {
        const char* word;
        int place;
    } cases[] = {
        {"вода", 2},   {"води", 3},    {"во", 4},    {"водоп", 4}, {"водопата", 5},
        {"водни", 3},  {"водо", 1},    {"водопа", 1}, {"ва", 2},   {"воата", 5},
        {"bookи", 3},  {"booа", 2},    {"bo", 1},    {"", 4},      {"ата", 5},
        {"водоповоа", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place(c.word), c.place) << c.word;
    }
}

TEST_F(StressFile, WhatDoesNotFitIsLeftOutAndTheRestIsRead) {
    const std::string long_stem(40, 'x');
    Stress& stress = load(
        "stressed_length nan unstressed_length 9 accent 99 "
        "vowel_sounds 3 2 500 -7 reduce 1 2 3 reduce_share 7 reduced_from 2 5 6 900 -3 "
        "patterns 1 2 - 1 " +
        long_stem +
        " 1 "
        "words 3 " +
        long_stem +
        " 0 дом 0 лес 5 "
        "model 1 - 40 "
        "unknown_key 1 words 1 котка 0");
    EXPECT_EQ(stress.stressed_length, 1.0f);
    EXPECT_EQ(stress.unstressed_length, 4.0f);
    EXPECT_EQ(stress.accent, pitch_level_capacity);
    EXPECT_EQ(stress.vowel_sound_count, 3);
    EXPECT_EQ(stress.vowel_sounds[1], sound_table_size - 1);
    EXPECT_EQ(stress.vowel_sounds[2], -1);
    EXPECT_EQ(stress.reduce_share, 1.0f);
    ASSERT_EQ(stress.reduced_sound_count, 2);
    EXPECT_EQ(stress.reduced_sounds[1], sound_table_size - 1);
    EXPECT_EQ(stress.reduced_origins[1], -1);
    ASSERT_EQ(stress.lexicon->patterns.size(), 1u);
    EXPECT_EQ(stress.lexicon->patterns[0].size(), 1u) << "the ending longer than its field";
    ASSERT_EQ(stress.lexicon->stems.size(), 1u)
        << "the long stem and the pattern that is not there";
    EXPECT_EQ(stress.lexicon->text(stress.lexicon->stems[0].text), utf8_to_cp1251("дом"));
    ASSERT_EQ(stress.lexicon->model.size(), 1u);
    EXPECT_EQ(stress.lexicon->model[0].place, stress_place_limit);
}

// The reader looks at eight bytes at a time for the end of a token: words of every length at
// every place among them, each kind of space and runs of them between, a control byte inside a
// word, numbers of up to ten digits, and the last word at the file's very end.
TEST_F(StressFile, TokensArePartedBySpacesAloneWhereverTheyFall) {
    const std::string spaces[] = {" ", "\t", "\r\n", "\v", "\f", "  \n\t"};
    const std::string numbers[] = {"1", "01", "+1", "000000001", "0000000001"};
    std::vector<std::pair<std::string, int>> expected;
    std::string file = "patterns 2 1 - 1 1 - 2 words 24";
    for (int k = 0; k < 24; ++k) {
        std::string stem(static_cast<std::size_t>(1 + k % 12), static_cast<char>('a' + k));
        if (k % 5 == 2) {
            stem[stem.size() / 2] = '\x01';
        }
        const int pattern = k % 2;
        file += spaces[k % 6] + stem + spaces[(k + 1) % 6] +
                (pattern == 0 ? std::string("0") : numbers[k / 2 % 5]);
        expected.emplace_back(stem, pattern);
    }
    file += " model 1 - 2";
    const std::string path = folder_.write("udarenia.txt", file);
    ASSERT_TRUE(load_stress(engine_, path.c_str()));
    const StressLexicon& lexicon = *engine_.text.stress.lexicon;
    ASSERT_EQ(lexicon.stems.size(), expected.size());
    std::sort(expected.begin(), expected.end());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(lexicon.text(lexicon.stems[k].text), expected[k].first) << k;
        EXPECT_EQ(lexicon.stems[k].pattern, expected[k].second) << expected[k].first;
    }
    ASSERT_EQ(lexicon.model.size(), 1u);
    EXPECT_EQ(lexicon.model[0].place, 2) << "the file's last byte";
}

TEST_F(StressFile, ACountBeyondItsRoomEndsTheFile) {
    Stress& stress = load("vowels аеиоуъюя unstressed 99999999 се accent 2");
    EXPECT_TRUE(stress.loaded);
    EXPECT_TRUE(stress.lexicon->unstressed.empty());
    EXPECT_EQ(stress.accent, 0);
    EXPECT_FALSE(load_stress(engine_, folder_.path("missing.txt").c_str()));
    EXPECT_FALSE(engine_.text.stress.loaded);
}

// The marks each sound of an utterance takes with the default voice, and how they render.
TEST_F(DefaultVoiceStress, StressedVowelsAreLongerAndLouderAndUnstressedАIsReducedTowardЪ) {
    SpeechEngine& engine = *engine_;
    const Stress& stress = engine.text.stress;
    std::vector<int> marks;
    std::vector<int> codes;
    plan_utterance(engine, utf8_to_cp1251("мама"), [&](SpeechEngine& e) {
        for (int k = 0; e.buffers.plan[k] >= 0; ++k) {
            codes.push_back(e.buffers.plan[k]);
            marks.push_back(e.buffers.plan_stress[k]);
        }
    });
    // ма́ма: the sounds of the first vowel stressed, those of the second reduced, with ъ's.
    const auto first_reduced = std::find(marks.begin(), marks.end(), stress_reduced);
    ASSERT_NE(std::find(marks.begin(), marks.end(), stress_stressed), marks.end());
    ASSERT_NE(first_reduced, marks.end());
    EXPECT_EQ(std::find(first_reduced, marks.end(), stress_stressed), marks.end());
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const std::string name = engine.sound.sound_table[codes[k]].file_name;
        EXPECT_TRUE(marks[k] != stress_reduced || name.starts_with("zvuci/y")) << name;
    }
    EXPECT_GT(stress.stressed_length, stress.unstressed_length);
    EXPECT_GT(stress.stressed_gain, stress.unstressed_gain);
    EXPECT_GT(stress.reduce_share, 0.0f);
    EXPECT_LT(stress.reduce_share, 1.0f);
}

// Each period of a reduced а is ъ's period and а's own mixed by the voice's share, sample by
// sample, as loud as the two between them; an unstressed ъ, which reduces to nothing, keeps
// its own.
TEST_F(DefaultVoiceStress, AReducedАLiesBetweenАAndЪ) {
    SpeechEngine& engine = *engine_;
    allocate_buffers(engine);
    const float share = engine.text.stress.reduce_share;
    int mixed = 0;
    auto check = [&](SpeechEngine& e) {
        for (int k = 0; e.buffers.plan[k] >= 0; ++k) {
            const std::string name = e.sound.sound_table[e.buffers.plan[k]].file_name;
            if (!name.starts_with("zvuci/y")) {
                continue;
            }
            std::vector<std::int16_t> own(4096), other(4096);
            const std::uint32_t n = fetch_segment(e, name.c_str(), 0, own.data(), 4096);
            const std::string origin = "zvuci/a" + name.substr(7);
            const std::uint32_t m = fetch_segment(e, origin.c_str(), 0, other.data(), 4096);
            ASSERT_GT(n, 0u);
            std::vector<std::int16_t> period(own.begin(), own.begin() + n);
            mix_reduced_origin(e, k, period.data(), n);
            if (e.buffers.plan_stress[k] != stress_reduced) {
                EXPECT_EQ(period, std::vector<std::int16_t>(own.begin(), own.begin() + n)) << name;
                continue;
            }
            ASSERT_EQ(m, n) << origin;
            // The mix, brought to the loudness between the two: the same up to one factor.
            double own_energy = 0, other_energy = 0, mix_energy = 0, result_energy = 0;
            std::vector<double> mix(n);
            for (std::uint32_t j = 0; j < n; ++j) {
                mix[j] = own[j] * share + other[j] * (1 - share);
                own_energy += own[j] * own[j];
                other_energy += other[j] * other[j];
                mix_energy += mix[j] * mix[j];
                result_energy += period[j] * period[j];
            }
            const double loudness =
                share * std::sqrt(own_energy) + (1 - share) * std::sqrt(other_energy);
            EXPECT_NEAR(std::sqrt(result_energy), loudness, 0.01 * loudness) << name;
            const double factor = loudness / std::sqrt(mix_energy);
            for (std::uint32_t j = 0; j < n; ++j) {
                EXPECT_NEAR(period[j], mix[j] * factor, 2.0) << name;
            }
            ++mixed;
        }
    };
    plan_utterance(engine, utf8_to_cp1251("мама"), check);
    EXPECT_GT(mixed, 0);
    plan_utterance(engine, utf8_to_cp1251("огън"), check);
}

TEST_F(DefaultVoiceStress, AVoiceWithoutStressDropsTheWrittenMarksAndMarksNothing) {
    SpeechEngine& engine = *engine_;
    auto plan_of = [&](const std::string& text) {
        std::vector<int> codes;
        plan_utterance(engine, text, [&](SpeechEngine& e) {
            for (int k = 0; e.buffers.plan[k] >= 0; ++k) {
                codes.push_back(e.buffers.plan[k]);
                EXPECT_EQ(e.buffers.plan_stress[k], stress_none);
            }
        });
        return codes;
    };
    engine.text.stress = Stress{};
    EXPECT_EQ(plan_of(utf8_to_speech_text("за́мък")), plan_of(utf8_to_cp1251("замък")));
}

}  // namespace

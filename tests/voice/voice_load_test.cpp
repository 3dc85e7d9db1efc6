// The committed voice through the real voice loader and the real front end: every table within its
// capacity, every code a filled sound row with its file, and Bulgarian text spoken in full.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/unit_table.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"
#include "tests/voice/sound_analysis.h"
#include "tools/voicebuild/voice_table.h"

namespace fs = std::filesystem;

namespace {

const fs::path voice_dir = KIVO_SOURCE_VOICE_DIR;

// Tokens of a table file, as the loaders see them.
std::vector<std::string> tokens_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> tokens;
    std::string t;
    while (in >> t) {
        tokens.push_back(t);
    }
    return tokens;
}

// The sound is stem's, at its own pitch or at one of its pitch levels ("<stem>_p<k>").
bool is_sound(const SpeechEngine& e, int code, const std::string& stem) {
    const std::string name = e.sound.sound_table[code].file_name;
    const std::string own = "zvuci/" + stem;
    return name == own + ".wav" ||
           (name.starts_with(own + "_p") && name.size() == own.size() + 7);  // "_pK.wav"
}

class DefaultVoice : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = fs::current_path();
        fs::current_path(voice_dir);
        engine_ = std::make_unique<SpeechEngine>();
        engine_->trace = nullptr;
        ASSERT_TRUE(load_voice(*engine_));
    }
    void TearDown() override { fs::current_path(previous_dir_); }

    SpeechEngine& engine() { return *engine_; }

    // The utterance as the speaking path rewrites it before cutting it into units.
    std::string normalized(const std::string& utf8) {
        std::vector<char> text(engine().text.max_text_length, 0);
        EXPECT_TRUE(normalize_utterance(engine(), utf8_to_cp1251(utf8), text.data(),
                                        engine().text.max_text_length));
        return text.data();
    }

    std::vector<int> codes_of(const std::string& utf8) {
        std::vector<int> codes;
        plan_utterance(engine(), utf8_to_cp1251(utf8), [&codes](SpeechEngine& e) {
            for (int i = 0; i < plan_capacity && e.buffers.plan[i] >= 0; ++i) {
                codes.push_back(e.buffers.plan[i]);
            }
        });
        return codes;
    }

    bool silent(int code) {
        const std::vector<double> s = read_wav_samples(engine().sound.sound_table[code].file_name);
        for (double x : s) {
            if (x != 0) {
                return false;
            }
        }
        return true;
    }

    // A vowel's soft start, after a voiceless consonant, and its fade before a pause belong
    // to the vowel.
    bool soft_start(int code) {
        const std::string name = engine().sound.sound_table[code].file_name;
        return name.ends_with("_on.wav") || name.find("_fade") != std::string::npos;
    }

    // The text's plan holds stem's sound, at any pitch.
    bool speaks(const std::string& utf8, const std::string& stem) {
        const std::vector<int> codes = codes_of(utf8);
        return std::any_of(codes.begin(), codes.end(),
                           [&](int c) { return is_sound(engine(), c, stem); });
    }

    // The sounds heard: pauses and soft starts left out.
    std::vector<int> heard(const std::string& utf8) {
        std::vector<int> out;
        for (int c : codes_of(utf8)) {
            if (!silent(c) && !soft_start(c)) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Letters that the tokenizer walks over without a unit.
    std::string skipped_letters(const std::string& utf8) {
        const std::string text = normalized(utf8);
        std::string skipped;
        for (int pos = 0; pos < static_cast<int>(text.size());) {
            const int u = match_unit(engine(), text.c_str(), pos);
            if (u < 0) {
                const unsigned char byte = text[pos];
                if (byte >= 0xC0 || byte == 0xA8 || byte == 0xB8) {
                    skipped += static_cast<char>(byte);
                }
                ++pos;
            } else {
                if (engine().text.units[u].code_count == 0) {
                    skipped += engine().text.units[u].text[0];
                }
                pos += engine().text.units[u].length;
            }
        }
        return cp1251_to_utf8(skipped);
    }

    bool settings_read_ = false, sound_list_read_ = false, units_read_ = false,
         output_read_ = false;

private:
    fs::path previous_dir_;
    std::unique_ptr<SpeechEngine> engine_;
};

int sound_code_named(const SpeechEngine& e, const std::string& stem) {
    const std::string file = "zvuci/" + stem + ".wav";
    for (int c = 0; c < e.sound.sound_rows; ++c) {
        if (file == e.sound.sound_table[c].file_name) {
            return c;
        }
    }
    return -1;
}

TEST_F(DefaultVoice, LoadsWithEveryTableWithinItsCapacity) {
    const SpeechEngine& e = engine();
    EXPECT_EQ(e.sound.build_package_on, 1);
    EXPECT_EQ(e.sound.load_package, 0);
    EXPECT_EQ(e.settings.play, 1);
    EXPECT_EQ(e.settings.write_wav, 0);
    EXPECT_EQ(e.settings.output_length, 1000000);

    // The package holds every listed sound whole, and the work buffers the longest of them,
    // even at the lowest timbre (2.1 times longer periods).
    const std::vector<std::string> list = tokens_of(e.sound.sound_list_path);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), "-1");
    // The voice has more sounds than the original tables, and its inventory says so.
    EXPECT_GT(e.sound.sound_rows, sound_table_size);
    EXPECT_LE(e.sound.package.top, e.sound.package_store_limit);
    std::size_t records = 0;
    for (std::size_t t = 0; t + 2 < list.size(); ++records) {
        const int index = std::stoi(list[t]);
        ASSERT_LT(index, e.sound.sound_rows);
        EXPECT_EQ(list[t + 1], e.sound.package.names[index]);
        const std::uint32_t samples = wav_data_size(e.sound.package.headers[index]) / 2;
        EXPECT_GT(samples, 0u) << list[t + 1];
        EXPECT_EQ(e.sound.package.lengths[index], samples)
            << list[t + 1] << " is not in the package";
        const bool tonal = list[t + 2] == "T";
        EXPECT_GE(static_cast<double>(e.settings.work_length), (tonal ? 2.1 : 1.0) * samples)
            << list[t + 1];
        t += tonal ? 5 : 3;
    }
    EXPECT_EQ(records, static_cast<std::size_t>(e.sound.sound_rows));

    // No unit row was dropped or cut by the loader.
    const std::vector<std::string> units = tokens_of(e.text.units_path);
    std::size_t t = 1 + std::stoul(units[0]);
    int rows = 1;
    for (; t < units.size() && units[t] != "END"; ++rows) {
        const int n = std::stoi(units[t + 1]);
        const int row = match_unit(e, (units[t] + '\0').c_str(), 0);
        ASSERT_GE(row, 0) << units[t];
        EXPECT_EQ(e.text.units[row].code_count, n) << cp1251_to_utf8(units[t]);
        t += 2 + static_cast<std::size_t>(n);
    }
    EXPECT_EQ(e.text.units_count, rows);
    EXPECT_LE(e.text.units_count, e.text.unit_limit);

    // Every rule list arrived whole.
    const std::vector<std::string> expansion = tokens_of(e.text.expansion_path);
    const std::size_t followers = std::stoul(expansion[0]);
    EXPECT_EQ(std::strlen(e.text.follower_letters), 1 + followers);
    EXPECT_EQ(e.text.expansion_count, std::stoi(expansion[1 + followers]));
    EXPECT_EQ(std::strlen(e.text.letter_rule_followers),
              std::stoul(tokens_of(e.text.letter_rule_path)[2]));
    EXPECT_EQ(std::strlen(e.text.space_keep_letters),
              std::stoul(tokens_of(e.text.space_rule_path)[0]));
    const std::vector<std::string> pairs = tokens_of(e.text.pair_rule_path);
    EXPECT_EQ(std::strlen(e.text.pair_from_letters), std::stoul(pairs[0]));
    EXPECT_EQ(std::strlen(e.text.pair_to_letters), std::stoul(pairs[0]));
    const std::vector<std::string> abbreviations = tokens_of(e.text.abbreviation_path);
    EXPECT_EQ(static_cast<std::size_t>(e.text.abbreviation_count),
              abbreviations.size() / 2 - 1);  // "### ###"
    EXPECT_GE(e.text.abbreviation_count, 40);
}

TEST_F(DefaultVoice, EveryUnitCodeNamesAFilledSoundRowWithItsFile) {
    const SpeechEngine& e = engine();
    for (int r = 0; r < e.text.units_count; ++r) {
        const UnitEntry& unit = e.text.units[r];
        for (int k = 0; k < unit.code_count; ++k) {
            const int code = unit.codes[k];
            ASSERT_TRUE(code >= 0 && code < e.sound.sound_rows);
            const SoundEntry& row = e.sound.sound_table[code];
            ASSERT_NE(row.file_name[0], '\0') << "unit row " << r << " code " << code;
            EXPECT_TRUE(fs::is_regular_file(row.file_name)) << row.file_name;
            if (row.kind == sound_kind_t) {
                EXPECT_GE(row.repeat_count, 1) << row.file_name;
            }
        }
    }
    EXPECT_EQ(e.text.units[match_unit(e, " ", 0)].code_count, 1);
}

TEST_F(DefaultVoice, EveryCyrillicLetterIsHeard) {
    std::string letters = "Ёё";
    for (int b = 0xE0; b <= 0xFF; ++b) {
        letters += cp1251_to_utf8(std::string(1, static_cast<char>(b)));
    }
    for (std::size_t pos = 0; pos < letters.size(); pos += 2) {
        const std::string letter = letters.substr(pos, 2);
        EXPECT_FALSE(heard(letter).empty()) << letter;
        EXPECT_EQ(skipped_letters(letter), "") << letter;
    }
}

TEST_F(DefaultVoice, APageOfProseSkipsNoLetter) {
    std::ifstream in(fs::path(KIVO_VOICE_TEST_DIR) / "prose.txt");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    ASSERT_GT(text.size(), 1000u);
    for (const char* letter :
         {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о",
          "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ь", "ю", "я"}) {
        EXPECT_NE(text.find(letter), std::string::npos) << "the page lacks " << letter;
    }
    // Cut into utterances at the full stops, as the speaking thread would cut it.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('.', start + 300), text.size());
        const std::string utterance = text.substr(start, end - start);
        EXPECT_EQ(skipped_letters(utterance), "") << utterance;
        start = end;
    }
}

TEST_F(DefaultVoice, AbbreviationsAndDigitsAreSpokenAsWords) {
    for (const Abbreviation& a : voice_abbreviations()) {
        std::string words = a.expansion;
        for (char& c : words) {
            if (c == '_') {
                c = ' ';
            }
        }
        EXPECT_EQ(heard(a.text), heard(words)) << a.text;
        EXPECT_NE(heard(a.text), heard("")) << a.text;
    }
    const char* digit_words[] = {"нула", "едно", "две",   "три",  "четири",
                                 "пет",  "шест", "седем", "осем", "девет"};
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(heard(std::to_string(d)), heard(digit_words[d])) << d;
    }
}

// Each line of speech_cases.txt: a text, then " = " and a text that must sound the same, or
// " ≠ " and one that must not.
TEST_F(DefaultVoice, TextsSoundLikeTheirSpokenForms) {
    engine().text.stress = Stress{};  // the letters' sounds, before stress shapes the vowels
    std::ifstream in(fs::path(KIVO_VOICE_TEST_DIR) / "speech_cases.txt");
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find(" = ");
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        const std::string text = line.substr(0, eq), spoken = line.substr(eq + 3);
        EXPECT_EQ(heard(text), heard(spoken)) << line;
        ++cases;
    }
    EXPECT_GT(cases, 10);
}

TEST_F(DefaultVoice, NBeforeAVelarIsTheVelarNasal) {
    ASSERT_GE(sound_code_named(engine(), "ng"), 0);
    auto has_ng = [&](const char* word) {
        const std::vector<int> codes = heard(word);
        return std::any_of(codes.begin(), codes.end(),
                           [&](int c) { return is_sound(engine(), c, "ng"); });
    };
    EXPECT_TRUE(has_ng("банка"));
    EXPECT_TRUE(has_ng("тънго"));
    EXPECT_FALSE(has_ng("бана"));
    EXPECT_FALSE(has_ng("нос"));
}

// к's burst by the vowel after it; л and р start breathy after a voiceless stop only.
TEST_F(DefaultVoice, AStopsReleaseFitsTheSoundAfterIt) {
    auto has = [&](const char* word, const char* sound) {
        EXPECT_GE(sound_code_named(engine(), sound), 0) << sound;
        const std::vector<int> codes = heard(word);
        return std::any_of(codes.begin(), codes.end(),
                           [&](int c) { return is_sound(engine(), c, sound); });
    };
    const struct {
        const char* word;
        const char* sound;
        bool heard;
    } cases[] = {
        {"кака", "k", true},       {"кака", "k_round", false},
        {"коса", "k_round", true}, {"куче", "k_round", true},
        {"куче", "k", false},      {"кит", "k_front", true},
        {"як", "k", true},         {"плод", "l_rel", true},
        {"блок", "l_rel", false},  {"клин", "l_front_rel", true},
        {"крак", "r_rel", true},   {"трон", "r_rel", true},
        {"грак", "r_rel", false},  {"срок", "r_rel", false},
        {"пара", "r_rel", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has(c.word, c.sound), c.heard) << c.word << " " << c.sound;
    }
}

// Softly, and with its formants coming from the consonant's place: lips, teeth ridge, velum;
// after a noise from a quieter period ("on"), after a stop's release from a breathy one ("rel").
TEST_F(DefaultVoice, AVowelAfterAVoicelessConsonantStartsSoftlyFromItsPlace) {
    engine().text.stress = Stress{};  // unstressed а would be spoken as ъ
    auto soft_starts = [&](const char* text, const char* start) {
        const std::string soft_a = std::string("a_") + start;
        EXPECT_GE(sound_code_named(engine(), soft_a), 0) << start;
        const std::vector<int> codes = codes_of(text);
        int count = 0;
        for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
            count += is_sound(engine(), codes[i], soft_a) && is_sound(engine(), codes[i + 1], "a");
        }
        return count;
    };
    EXPECT_EQ(soft_starts("сата", "alv_on"), 1);
    EXPECT_EQ(soft_starts("сата", "alv_rel"), 1);
    EXPECT_EQ(soft_starts("щастие", "alv_rel"), 1);
    EXPECT_EQ(soft_starts("папа", "lab_rel"), 2);
    EXPECT_EQ(soft_starts("сапа", "lab_rel"), 1);
    EXPECT_EQ(soft_starts("фаза", "lab_on"), 1);
    EXPECT_EQ(soft_starts("каха", "vel_rel"), 1);
    EXPECT_EQ(soft_starts("каха", "vel_on"), 1);
    EXPECT_EQ(soft_starts("зама", "alv_on") + soft_starts("зама", "lab_on") +
                  soft_starts("зама", "lab_rel"),
              0);
    EXPECT_EQ(soft_starts("аз", "alv_on"), 0);
}

// The pitch level of a sound named "<stem>_p<k>", or -1 for one at the voice's own pitch.
int pitch_level(const SpeechEngine& e, int code) {
    const std::string name = e.sound.sound_table[code].file_name;
    const std::size_t mark = name.rfind("_p");
    return mark != std::string::npos && name.size() == mark + 7 ? name[mark + 2] - '0' : -1;
}

// "Гладен съм." falls on its last vowel, and its м stays there instead of jumping back.
TEST_F(DefaultVoice, VoicedConsonantsCarryThePitchOfTheirVowels) {
    const std::vector<int> codes = codes_of("Гладен съм.");
    int last_vowel = -1, last_m = -1;
    for (int c : codes) {
        last_vowel = is_sound(engine(), c, "y") ? c : last_vowel;
        last_m = is_sound(engine(), c, "m") ? c : last_m;
    }
    ASSERT_GE(last_vowel, 0);
    ASSERT_GE(last_m, 0);
    EXPECT_EQ(pitch_level(engine(), last_vowel), 0);
    EXPECT_EQ(pitch_level(engine(), last_m), pitch_level(engine(), last_vowel));
}

// A vowel ends towards the consonant after it, nasalised before a nasal, and starts from the
// place of a voiced consonant before it.
TEST_F(DefaultVoice, VowelsMoveIntoAndOutOfTheirConsonants) {
    EXPECT_TRUE(speaks("мама", "a_lab_von"));
    EXPECT_TRUE(speaks("мама", "a_m_noff"));
    EXPECT_TRUE(speaks("нос", "o_alv_von"));
    EXPECT_TRUE(speaks("нос", "o_alv_off"));
    EXPECT_TRUE(speaks("пак", "a_vel_off"));
    EXPECT_TRUE(speaks("банка", "a_ng_noff"));
    EXPECT_TRUE(speaks("гора", "o_vel_von"));
    EXPECT_TRUE(speaks("ага", "a_vel_von"));
    EXPECT_FALSE(speaks("па", "a_m_noff"));
}

TEST_F(DefaultVoice, KAndLTakeTheirFrontFormBeforeEAndI) {
    EXPECT_TRUE(speaks("кит", "k_front"));
    EXPECT_TRUE(speaks("кеф", "k_front"));
    EXPECT_FALSE(speaks("кот", "k_front"));
    EXPECT_TRUE(speaks("лист", "l_front"));
    EXPECT_FALSE(speaks("лак", "l_front"));
}

TEST_F(DefaultVoice, ASpaceBetweenVowelsStaysAShortPause) {
    const int space = engine().text.units[match_unit(engine(), " ", 0)].codes[0];
    auto pauses = [&](const char* text) {
        const std::vector<int> codes = codes_of(text);
        return std::count(codes.begin(), codes.end(), space);
    };
    EXPECT_EQ(pauses("на оня"), pauses("наоня") + 1);
    EXPECT_EQ(pauses("сам съм"), pauses("самсъм"));
}

}  // namespace

namespace {

// A sentence rendered by the real engine into a WAV file of a temporary folder.
std::vector<double> rendered(SpeechEngine& engine, const std::string& utf8) {
    std::string pattern = (fs::temp_directory_path() / "kivo-voice-render-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string out = (folder / "out.wav").string();
    allocate_buffers(engine);
    engine.settings.play = 0;
    engine.settings.write_wav = 1;
    std::snprintf(engine.settings.output_path, sizeof engine.settings.output_path, "%s",
                  out.c_str());
    speak_utterance(engine, utf8_to_cp1251(utf8));
    std::vector<double> samples = read_wav_samples(out);
    fs::remove_all(folder);
    return samples;
}

TEST_F(DefaultVoice, ASpokenSentenceJoinsItsSoundsWithoutClicks) {
    const std::string sentence = "Здравей! Аз съм КИВО и чета български текстове на глас.";
    const std::vector<double> speech = rendered(engine(), sentence);
    ASSERT_GT(speech.size(), 44u);

    double largest_in_sounds = 0;
    for (int c = 0; c < engine().sound.sound_rows; ++c) {
        if (engine().sound.sound_table[c].file_name[0] == '\0') {
            continue;
        }
        const std::vector<double> s = read_wav_samples(engine().sound.sound_table[c].file_name);
        for (std::size_t i = 1; i < s.size(); ++i) {
            largest_in_sounds = std::max(largest_in_sounds, std::abs(s[i] - s[i - 1]));
        }
    }
    for (std::size_t i = 1; i < speech.size(); ++i) {
        ASSERT_LE(std::abs(speech[i] - speech[i - 1]), largest_in_sounds) << "at sample " << i;
    }

    // About ten to twenty letters a second, as a calm reader speaks.
    const double seconds = static_cast<double>(speech.size()) / analysis_rate;
    const double letters = static_cast<double>(sentence.size()) / 2;  // two UTF-8 bytes a letter
    EXPECT_GT(letters / seconds, 8);
    EXPECT_LT(letters / seconds, 20);
}

}  // namespace

// The voice's names resolve against its folder, whatever the working directory is, and the
// trace still names the files as the voice data does.
TEST(VoiceFolder, TheVoiceLoadsAndSpeaksWithTheWorkingDirectoryElsewhere) {
    const fs::path previous = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    {
        SpeechEngine engine(trace, voice_dir.c_str());
        ASSERT_TRUE(load_voice(engine));
        allocate_buffers(engine);
        speak_utterance(engine, utf8_to_cp1251("Здравей, свят."));
        EXPECT_GT(engine.buffers.write_pos, 44 + 2205) << "a tenth of a second of speech at least";
    }
    std::rewind(trace);
    std::string lines(4096, '\0');
    lines.resize(std::fread(lines.data(), 1, lines.size(), trace));
    std::fclose(trace);
    fs::current_path(previous);
    EXPECT_NE(lines.find("\nZaredi_WAV_HDR - wavhdr.wav"), std::string::npos) << lines;
}

// The voice is read from its packed sounds file; the package it gives is the one its WAV files
// give, so neither can be changed without the other.
TEST(VoiceFolder, ThePackedSoundsAreTheVoicesWavFiles) {
    TempFolder copy;
    fs::copy(voice_dir, copy.path(), fs::copy_options::recursive);
    std::ifstream in(copy.path() / "inventar.txt");
    std::string inventory, line;
    bool packed = false;
    while (std::getline(in, line)) {
        packed = packed || line.starts_with("packed 1 ");
        inventory += line.starts_with("packed 1 ") ? "" : line + "\n";
    }
    ASSERT_TRUE(packed) << "the voice names no packed sounds file";
    std::ofstream(copy.path() / "inventar.txt") << inventory;

    SpeechEngine from_pack(nullptr, voice_dir.c_str());
    SpeechEngine from_files(nullptr, copy.path().c_str());
    ASSERT_TRUE(load_voice(from_pack));
    ASSERT_TRUE(load_voice(from_files));
    EXPECT_STRNE(from_pack.sound.packed_sounds_path, "");
    EXPECT_STREQ(from_files.sound.packed_sounds_path, "");
    const SoundPackage& a = from_pack.sound.package;
    const SoundPackage& b = from_files.sound.package;
    ASSERT_EQ(a.top, b.top);
    EXPECT_TRUE(std::equal(a.store.get(), a.store.get() + a.top, b.store.get()));
    EXPECT_EQ(std::memcmp(a.starts, b.starts, sizeof a.starts), 0);
    EXPECT_EQ(std::memcmp(a.lengths, b.lengths, sizeof a.lengths), 0);
    EXPECT_EQ(std::memcmp(a.headers, b.headers, sizeof a.headers), 0);
    EXPECT_EQ(std::memcmp(from_pack.wav_header.bytes, from_files.wav_header.bytes, wav_header_size),
              0);
}

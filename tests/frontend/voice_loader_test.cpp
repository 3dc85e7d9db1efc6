/*
 * Tests loading a whole voice from the working directory into an engine: settings, tables and
 * optional extension files. The loader is given no folder, so the fixture enters a temporary one,
 * and the tests rewrite or remove files there between loads. The engine is kept across the loads
 * of a test, which shows whether a reload replaces or clears what the previous one left. A table
 * that cannot be opened does not fail the load; it is reported on stderr or, when the caller
 * passes a list, by name in that list.
 */
#include "frontend/voice_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixture_voice.h"
#include "frontend/unit_table.h"

namespace fs = std::filesystem;

namespace {

class VoiceLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        start = fs::current_path();
        fs::current_path(voice.path());
    }
    // Runs before the members are destroyed, so the process has left the folder when voice removes
    // it.
    void TearDown() override { fs::current_path(start); }

    fs::path start;
    TempFolder voice;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>(nullptr);
    SpeechEngine& engine = *owner;
};

TEST_F(VoiceLoaderTest, WithoutAConfigurationNothingChanges) {
    // A count set by hand shows that a failed load leaves the table state as it was. The 300 below
    // is what a fresh engine holds.
    engine.text.units_count = 3;
    EXPECT_FALSE(load_voice(engine));
    EXPECT_EQ(engine.text.units_count, 3);
    EXPECT_EQ(engine.settings.utterance_length, 300);
}

TEST_F(VoiceLoaderTest, LoadsSettingsTablesAndOutputSettings) {
    write_fixture_voice(voice, 5);
    ASSERT_TRUE(load_voice(engine));
    // The 5 passed to the fixture voice is expected back here.
    EXPECT_EQ(engine.settings.utterance_length, 5);
    EXPECT_EQ(engine.text.units_count, 5);
    EXPECT_EQ(std::string(engine.sound.sound_table[4].file_name), "v_period.wav");
    EXPECT_EQ(std::string(engine.text.follower_letters), " ");
    EXPECT_EQ(std::string(engine.settings.output_path), "render.wav");
    EXPECT_EQ(engine.settings.write_wav, 1);
    EXPECT_EQ(engine.settings.play, 1);
}

TEST_F(VoiceLoaderTest, AReloadReplacesTheTablesAndAMissingOneLeavesItsTableEmpty) {
    write_fixture_voice(voice, 5);
    ASSERT_TRUE(load_voice(engine));
    // The new table has two rows, the space unit and the full stop, so a match for byte E0 could
    // come just from the table loaded before.
    voice.write("units.txt", "1 0  . 1 3  END");
    ASSERT_TRUE(load_voice(engine));
    EXPECT_EQ(engine.text.units_count, 2);
    EXPECT_EQ(match_unit(engine, "\xE0", 0), -1);

    fs::remove(voice.path() / "units.txt");
    testing::internal::CaptureStderr();
    // The load still succeeds, with a warning that quotes the file name, and the two rows of the
    // previous load are gone.
    ASSERT_TRUE(load_voice(engine));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"units.txt\""), std::string::npos);
    EXPECT_EQ(engine.text.units_count, 0);
}

TEST_F(VoiceLoaderTest, TheTablesThatCannotBeOpenedCanBeListedInsteadOfPrinted) {
    write_fixture_voice(voice, 5);
    fs::remove(voice.path() / "sounds.txt");
    fs::remove(voice.path() / "expansion.txt");
    std::vector<std::string> unopened;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load_voice(engine, &unopened));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The comparison includes the order, so sounds.txt must be reported before expansion.txt.
    EXPECT_EQ(unopened, (std::vector<std::string>{"sounds.txt", "expansion.txt"}));
}

// The number words and the intonation are read only when the voice names them after its 35th
// token; a reload with the names gone switches both off again.
TEST_F(VoiceLoaderTest, ExtensionFilesAreReadWhenTheVoiceNamesThem) {
    write_fixture_voice(voice, 5);
    std::ifstream in(voice.path() / "osnova_kivo.txt");
    // The text is read in full before the file is rewritten, and it serves again below to restore
    // the configuration without the names.
    const std::string plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    voice.write("osnova_kivo.txt", plain + "\nnumbers.txt\npitch.txt\n");
    // A list of two words, of which index 1 is the second. The file pitch.txt is deliberately
    // absent from the folder, so it ends up in the list of unopened files.
    voice.write("numbers.txt", "digits 2 nula edno");
    std::vector<std::string> unopened;
    ASSERT_TRUE(load_voice(engine, &unopened));
    EXPECT_TRUE(engine.text.number_words.loaded);
    EXPECT_STREQ(engine.text.number_words.lists[0].words[1], "edno");
    EXPECT_FALSE(engine.text.intonation.loaded);
    EXPECT_EQ(unopened, (std::vector<std::string>{"pitch.txt"}));

    voice.write("osnova_kivo.txt", plain);
    ASSERT_TRUE(load_voice(engine, &unopened));
    EXPECT_FALSE(engine.text.number_words.loaded);
    EXPECT_EQ(engine.text.number_words_path[0], '\0');
}

// The stress file is read ahead while the rest loads: what counts is still the name the
// configuration reads to, so a bad token before it leaves the voice without stress.
TEST_F(VoiceLoaderTest, TheStressFileIsTheOneTheConfigurationReadsTo) {
    write_fixture_voice(voice, 5);
    std::ifstream in(voice.path() / "osnova_kivo.txt");
    // Splitting at whitespace makes index 29 the thirtieth token.
    std::vector<std::string> tokens{std::istream_iterator<std::string>(in), {}};
    ASSERT_EQ(tokens.size(), 35u);
    // Changes a copy of the tokens, so a row does not inherit the replacement made for another.
    const auto configuration = [&tokens](const char* thirtieth, const char* extensions) {
        std::vector<std::string> changed = tokens;
        changed[29] = thirtieth;
        std::string text;
        for (const std::string& token : changed) {
            text += token + "\n";
        }
        return text + extensions;
    };
    voice.write("stress.txt", "stressed_length 1.5 vowels \xE0");
    struct Row {
        std::string configuration;
        bool loaded;
        std::vector<std::string> unopened;
    };
    // The stress file is the third extension name. In the second row it exists and is named, but
    // reading stops at token 30, so it is neither loaded nor reported. A hyphen names no file and
    // is not reported either, unlike none.txt.
    const Row rows[] = {
        {configuration(tokens[29].c_str(), "- - stress.txt\n"), true, {}},
        {configuration("x", "- - stress.txt\n"), false, {}},  // the reading ends at "x"
        {configuration(tokens[29].c_str(), "- - none.txt\n"), false, {"none.txt"}},
        {configuration(tokens[29].c_str(), "- - -\n"), false, {}},
    };
    for (const Row& row : rows) {
        voice.write("osnova_kivo.txt", row.configuration);
        std::vector<std::string> unopened;
        ASSERT_TRUE(load_voice(engine, &unopened));
        EXPECT_EQ(engine.text.stress.loaded, row.loaded) << row.configuration;
        // The rows share one engine, so the second row also shows that the 1.5 loaded by the first
        // goes back to 1. Both values are exact in a float, so testing for equality works.
        EXPECT_EQ(engine.text.stress.stressed_length, row.loaded ? 1.5f : 1.0f);
        EXPECT_EQ(unopened, row.unopened) << row.configuration;
    }
}

}  // namespace

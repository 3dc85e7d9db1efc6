/*
 * Checks how the voice configuration, a text of tokens parted by white space, is turned into
 * engine settings. The readers take tokens by position from one shared TokenText:
 * read_voice_settings the first 29, read_output_settings the next six, read_extension_settings up
 * to two more. They must therefore run in that order, and a token that is missing or of the wrong
 * kind stops the later ones as well. The tests start from one complete token list, change or
 * shorten it, and look at the members, the return values, the trace text and the warnings on
 * standard error.
 */
#include "engine/voice_config.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// The 35 tokens, each distinct so that a token read into the wrong member shows.
const std::vector<std::string> full_configuration = {
    "1",          "0.9",       "0",         "pak.bin",    "0",          "1",          "out.pak",
    "250",        "4",         "0.06",      "1",          "1.5",        "4000",       "80000",
    "sounds.txt", "units.txt", "1",         "letter.txt", "0",          "expand.txt", "1",
    "space.txt",  "1",         "pair.txt",  "1",          "abbr.txt",   "1",          "1.25",
    "1",          "77",        "ignored-a", "ignored-b",  "speech.wav", "1",          "1"};

// Writes the first count tokens, with a line end after each third one and blanks with a tab after
// the others. The last token gets a separator too, so text appended by a caller begins a new
// token.
std::string join(const std::vector<std::string>& tokens, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < tokens.size(); ++i) {
        text += tokens[i] + (i % 3 == 2 ? "\n" : " \t ");
    }
    return text;
}

class VoiceConfig : public EngineTest {
protected:
    // Reads a configuration text the way the voice loader does, without the table loaders.
    std::pair<bool, bool> read(const std::string& text) {
        write_text("osnova_kivo.txt", text);
        TokenText file;
        read_token_text("osnova_kivo.txt", voice_table_size_limit, file);
        bool settings = read_voice_settings(engine(), file);
        bool output = read_output_settings(engine(), file);
        return {settings, output};
    }
};

TEST_F(VoiceConfig, EveryTokenLandsInItsMemberInOrder) {
    // Tokens beyond the 35th do not disturb the two readers: both still report success.
    EXPECT_EQ(read(join(full_configuration, 35) + " 99 extra tokens"), std::make_pair(true, true));
    const SpeechEngine& e = engine();
    EXPECT_EQ(e.settings.timbre_on, 1);
    EXPECT_EQ(e.settings.timbre_factor, 0.9f);
    EXPECT_EQ(e.sound.load_package, 0);
    EXPECT_STREQ(e.sound.package_path, "pak.bin");
    EXPECT_EQ(e.sound.build_package_on, 0);
    EXPECT_EQ(e.sound.save_package, 1);
    EXPECT_STREQ(e.sound.package_out_path, "out.pak");
    EXPECT_EQ(e.settings.utterance_length, 250);
    EXPECT_EQ(e.settings.periods, 4);
    EXPECT_EQ(e.settings.transition_step, 0.06f);
    EXPECT_EQ(e.settings.transition_scale_on, 1);
    EXPECT_EQ(e.settings.transition_scale, 1.5f);
    EXPECT_EQ(e.settings.work_length, 4000);
    EXPECT_EQ(e.settings.output_length, 80000);
    EXPECT_STREQ(e.sound.sound_list_path, "sounds.txt");
    EXPECT_STREQ(e.text.units_path, "units.txt");
    EXPECT_EQ(e.text.letter_rule_on, 1);
    EXPECT_STREQ(e.text.letter_rule_path, "letter.txt");
    EXPECT_EQ(e.text.expansion_rule_on, 0);
    EXPECT_STREQ(e.text.expansion_path, "expand.txt");
    EXPECT_EQ(e.text.space_rule_on, 1);
    EXPECT_STREQ(e.text.space_rule_path, "space.txt");
    EXPECT_EQ(e.text.pair_rule_on, 1);
    EXPECT_STREQ(e.text.pair_rule_path, "pair.txt");
    EXPECT_EQ(e.text.abbreviation_rule_on, 1);
    EXPECT_STREQ(e.text.abbreviation_path, "abbr.txt");
    EXPECT_EQ(e.settings.speed_on, 1);
    EXPECT_EQ(e.settings.speed_factor, 1.25f);
    EXPECT_EQ(e.settings.transitions_off, 1);
    EXPECT_STREQ(e.settings.output_path, "speech.wav");
    EXPECT_EQ(e.settings.write_wav, 1);
    EXPECT_EQ(e.settings.play, 1);
    // Neither loading nor building is switched on in this list, so reading it must leave the
    // engine without a package.
    EXPECT_FALSE(package_held(e));
}

// Tokens 36 and 37 name the extension files; "-" or no token names none, even on a reload.
TEST_F(VoiceConfig, ExtensionFilesFollowTheThirtyFifthToken) {
    struct Row {
        std::string tail;
        const char* numbers;
        const char* intonation;
    };
    const Row rows[] = {
        {" chisla.txt intonacia.txt", "chisla.txt", "intonacia.txt"},
        {" - intonacia.txt", "", "intonacia.txt"},
        {" chisla.txt", "chisla.txt", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        // Stands for a name left by an earlier configuration. The second path needs no such line:
        // the row before leaves intonacia.txt there, and the rows without a second name expect it
        // gone.
        std::strcpy(engine().text.number_words_path, "old.txt");
        write_text("osnova_kivo.txt", join(full_configuration, 35) + row.tail);
        TokenText file;
        read_token_text("osnova_kivo.txt", voice_table_size_limit, file);
        read_voice_settings(engine(), file);
        read_output_settings(engine(), file);
        // Must come last: it takes whatever follows the 35 tokens the two readers above have used
        // up.
        read_extension_settings(engine(), file);
        EXPECT_STREQ(engine().text.number_words_path, row.numbers) << row.tail;
        EXPECT_STREQ(engine().text.intonation_path, row.intonation) << row.tail;
    }
}

// The trace is compared byte for byte, including the six decimals of the factor and the missing
// line end between Paketirane and Da_zardi_pak.
TEST_F(VoiceConfig, TraceLinesAreExact) {
    read(join(full_configuration, 35));
    EXPECT_EQ(trace_text(),
              "\nTembre=0.900000\n\nDa_Zaredi = 0\nPaketirane"
              "Da_zardi_pak= 0");
}

// The GUI toolkit installs the user's locale, and a Bulgarian one writes numbers with a comma.
TEST_F(VoiceConfig, DecimalPointsWhateverTheLocaleSaysAboutNumbers) {
    // Builds the locale inside the test's own folder, so none has to be installed on the machine.
    // Error output is dropped because a failure only leads to the skip below.
    const std::string command = "localedef -i bg_BG -f UTF-8 " + dir_ + "/bg_BG.UTF-8 2>/dev/null";
    // Tells the C library to look for locales in that folder; it must be set before setlocale
    // searches for one.
    setenv("LOCPATH", dir_.c_str(), 1);
    if (std::system(command.c_str()) != 0 || !std::setlocale(LC_ALL, "bg_BG.UTF-8")) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no Bulgarian locale can be made here";
    }
    const std::pair<bool, bool> result = read(join(full_configuration, 35));
    // The locale belongs to the whole process. It is put back right after the reading, so the
    // checks below and later tests run under the plain C locale.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(result, std::make_pair(true, true));
    EXPECT_EQ(engine().settings.timbre_factor, 0.9f);
    EXPECT_EQ(engine().settings.speed_factor, 1.25f);
    EXPECT_EQ(engine().settings.play, 1);
    // This text was written while the comma locale was in force, so its decimal point shows that
    // printing ignores the locale as well as reading.
    EXPECT_EQ(trace_text(),
              "\nTembre=0.900000\n\nDa_Zaredi = 0\nPaketirane"
              "Da_zardi_pak= 0");
}

TEST_F(VoiceConfig, EarlyEndKeepsTheMissingMembersAndStillTraces) {
    // Nine tokens end with the period count, so that member is stored and the later ones keep a
    // new engine's values, such as 10000 for the work length.
    EXPECT_EQ(read(join(full_configuration, 9)), std::make_pair(false, false));
    EXPECT_EQ(engine().settings.periods, 4);
    EXPECT_EQ(engine().settings.transition_step, 0.0f);
    EXPECT_EQ(engine().settings.work_length, 10000);
    EXPECT_EQ(engine().settings.output_length, 1000000);
    EXPECT_EQ(engine().settings.speed_factor, 1.0f);
    EXPECT_STREQ(engine().settings.output_path, "");
    EXPECT_EQ(trace_text(),
              "\nTembre=0.900000\n\nDa_Zaredi = 0\nPaketirane"
              "Da_zardi_pak= 0");
}

TEST_F(VoiceConfig, NoFileReadsNothing) {
    TokenText nothing;
    EXPECT_FALSE(read_token_text("missing.txt", voice_table_size_limit, nothing));
    EXPECT_FALSE(read_voice_settings(engine(), nothing));
    EXPECT_FALSE(read_output_settings(engine(), nothing));
    // With no token at all the factor stays at its default of -1, and the trace is still written
    // with that value.
    EXPECT_EQ(engine().settings.timbre_factor, -1.0f);
    EXPECT_EQ(trace_text(),
              "\nTembre=-1.000000\n\nDa_Zaredi = 0\nPaketirane"
              "Da_zardi_pak= 0");
}

TEST_F(VoiceConfig, OutputSettingsMayBeMissingAlone) {
    // The 33rd token is the output path. The first reader has all it needs, while the second
    // stores the path and then fails for lack of the write_wav flag; what it had read before is
    // kept.
    EXPECT_EQ(read(join(full_configuration, 33)), std::make_pair(true, false));
    EXPECT_STREQ(engine().settings.output_path, "speech.wav");
    EXPECT_EQ(engine().settings.write_wav, 0);
}

TEST_F(VoiceConfig, WrongKindOfTokenEndsTheReadingThere) {
    struct Case {
        std::size_t token;  // 0-based position of the bad token
        const char* bad;
    };
    // Positions 8, 29 and 33 want whole numbers and 9 a decimal one. The text 4.5 is refused for a
    // whole number rather than read as 4 with .5 left over.
    for (Case c :
         {Case{8, "four"}, Case{8, "4.5"}, Case{9, "fast"}, Case{29, "x"}, Case{33, "yes"}}) {
        SCOPED_TRACE(c.token);
        // Each case needs untouched defaults, since the checks tell an unread member by its
        // default value.
        fresh_engine();
        std::vector<std::string> tokens = full_configuration;
        tokens[c.token] = c.bad;
        auto [settings, output] = read(join(tokens, 35));
        // Positions 0 to 28 belong to the voice settings, so a bad token from 29 on spoils only
        // the output settings.
        EXPECT_EQ(settings, c.token >= 29);
        EXPECT_FALSE(output);
        // Nothing after the bad token is read, not even by the output settings.
        EXPECT_EQ(engine().settings.work_length, c.token <= 12 ? 10000 : 4000);
        EXPECT_EQ(engine().settings.periods, c.token <= 8 ? -1 : 4);
        EXPECT_STREQ(engine().settings.output_path, c.token <= 32 ? "" : "speech.wav");
        EXPECT_EQ(engine().settings.play, 0);
    }
}

// The range is that of a signed 32-bit number: 2147483647 is read, one more is refused, and the
// lowest negative value still fits. Leading zeros don't count toward the size, so thirteen digits
// can be a plain 12.
TEST(TokenReader, IntegersAreThoseOfDigitsThatFitAndNothingElse) {
    const struct {
        const char* token;
        bool read;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"007", true, 7},
        {"123456789", true, 123456789},
        {"1234567890", true, 1234567890},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"0000000000012", true, 12},
        {"-5", true, -5},
        {"+5", true, 5},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a call that reports success without storing a value is caught.
        std::int32_t value = -99;
        EXPECT_EQ(parse_int_token(c.token, value), c.read) << c.token;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

// Tokens are found eight bytes at a time: words of every length at every place, each kind
// of space and runs of them, a control byte inside a word, the last word at the very end.
TEST(TokenReader, TokensArePartedBySpacesAloneWhereverTheyFall) {
    const std::string spaces[] = {" ", "\t", "\r\n", "\v", "\f", "  \n\t"};
    std::vector<std::string> words;
    TokenText text;
    for (int k = 0; k < 30; ++k) {
        // Lengths run from 1 to 13, shorter and longer than the eight bytes looked at in one go,
        // so words start, end and continue at changing places within such a group.
        std::string word(static_cast<std::size_t>(1 + k % 13), static_cast<char>('a' + k % 26));
        if (k % 4 == 1) {
            // A byte below the space that is no white space must stay part of its word.
            word[word.size() / 2] = '\x01';
        }
        if (k % 7 == 3) {
            // A byte with the top bit set is negative where char is signed, and must not pass for
            // something below the space.
            word[0] = '\xE0';
        }
        // No space before the first word and none after the last, so the text begins and ends with
        // a word.
        text.bytes += (k > 0 ? spaces[k % 6] : "") + word;
        words.push_back(word);
    }
    for (const std::string& word : words) {
        EXPECT_EQ(next_token(text), word);
    }
    // Asking once more after the last word gives an empty token, which is how a reader notices the
    // end.
    EXPECT_TRUE(next_token(text).empty());
    EXPECT_TRUE(text.ended());
}

TEST_F(VoiceConfig, LongWordsAreCutToTheirMembers) {
    std::vector<std::string> tokens = full_configuration;
    // Both words are longer than their members: 99 and 255 characters are kept, with the
    // terminating zero after them.
    tokens[3] = std::string(150, 'p');
    tokens[32] = std::string(300, 'o');
    read(join(tokens, 35));
    EXPECT_EQ(std::string(engine().sound.package_path), std::string(99, 'p'));
    EXPECT_EQ(std::string(engine().settings.output_path), std::string(255, 'o'));
    EXPECT_EQ(engine().sound.build_package_on,
              0);  // the token after the long word is still the next one
    EXPECT_EQ(engine().settings.write_wav, 1);
}

TEST_F(VoiceConfig, IgnoredTokensMayBeAnything) {
    std::vector<std::string> tokens = full_configuration;
    // This one is not stored but must still be a whole number; the word x in the same place makes
    // the output settings fail. The next two may be any text.
    tokens[29] = "-123456";
    tokens[30] = "3.5";
    tokens[31] = "!";
    EXPECT_EQ(read(join(tokens, 35)), std::make_pair(true, true));
    EXPECT_STREQ(engine().settings.output_path, "speech.wav");
}

TEST_F(VoiceConfig, PackageStepFollowsTheFlags) {
    write_wav("a.wav", ramp(10));
    // One sound under code 0, with -1 closing the list. The configuration names this list, and
    // reading the settings builds the package from it as a side effect.
    write_text("sounds.txt", "0 a.wav T 3 0.1 -1");
    std::vector<std::string> tokens = full_configuration;
    tokens[4] = "1";  // Da_Zaredi
    tokens[5] = "0";  // save_package
    read(join(tokens, 35));
    EXPECT_TRUE(package_held(engine()));
    EXPECT_EQ(engine().sound.package.lengths[0], 10u);
    // Building and saving have separate flags: with save_package at 0 the package stays in memory.
    EXPECT_FALSE(std::filesystem::exists("out.pak"));
    EXPECT_EQ(trace_text(),
              "\nTembre=0.900000\n\nDa_Zaredi = 1\nPaketirane"
              "Da_zardi_pak= 1"
              "\nZarezhdane na paket\n0\nTOP = 10");

    // With load_package the file is read, not built, whatever Da_Zaredi says.
    fresh_engine();
    // The build flag is still 1 from above, so a package made from sounds.txt here would mean that
    // loading does not take precedence.
    tokens[2] = "1";
    tokens[3] = "missing.pak";
    // Capturing starts just before the reading, so the warning searched below can only come from
    // it.
    testing::internal::CaptureStderr();
    read(join(tokens, 35));
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(package_held(engine()));
    EXPECT_EQ(engine().sound.package.store, nullptr);
    EXPECT_NE(warning.find("missing.pak"), std::string::npos);
}

// Member index in full_configuration, the absurd value, and what is held.
struct AbsurdValue {
    std::size_t token;
    const char* value;
    double held;
};

// A value outside its range does not stop the reading: the nearest allowed value or 0 is stored
// instead, and one line on standard error says so.
TEST_F(VoiceConfig, AbsurdValuesAreHeldToTheirRangesWithOneWarningEach) {
    const AbsurdValue cases[] = {
        {13, "2147483647", output_length_limit},
        {12, "2147483647", work_length_limit},
        {1, "1e30", factor_high},
        {27, "1e30", factor_high},
        {27, "1e-30", factor_low},
        {9, "1e-30", step_low},
        {8, "2147483647", periods_limit},
        {11, "1e-30", transition_scale_low},
        // No number, or no float: nan and the negative ones mean off, the positive ones high.
        {1, "nan", 0.0},
        {1, "-inf", 0.0},
        {1, "-1e308", 0.0},
        {1, "1e308", factor_high},
        {9, "nan", 0.0},
        {9, "-inf", 0.0},
        {9, "-1e308", 0.0},
    };
    for (const AbsurdValue& c : cases) {
        fresh_engine();
        std::vector<std::string> tokens = full_configuration;
        tokens[c.token] = c.value;
        testing::internal::CaptureStderr();
        read(join(tokens, 35));
        const std::string warnings = testing::internal::GetCapturedStderr();
        const SpeechEngine& e = engine();
        // The order is that of the first eight rows above, which is why the speed factor stands
        // twice: its row for the high limit is followed by one for the low limit.
        const double held[] = {static_cast<double>(e.settings.output_length),
                               static_cast<double>(e.settings.work_length),
                               static_cast<double>(e.settings.timbre_factor),
                               static_cast<double>(e.settings.speed_factor),
                               static_cast<double>(e.settings.speed_factor),
                               static_cast<double>(e.settings.transition_step),
                               static_cast<double>(e.settings.periods),
                               static_cast<double>(e.settings.transition_scale)};
        // Tokens 1 and 9 have fixed places in held; for the others the row's own index is used.
        // That works because those rows are among the first eight, so a new row for another token
        // must keep the two lists in step.
        const std::size_t member = c.token == 1 ? 2 : c.token == 9 ? 5 : &c - cases;
        EXPECT_FLOAT_EQ(held[member], c.held) << c.token << " " << c.value;
        // The warning must quote the token's text, not the number parsed from it, which for 1e308
        // no longer fits a float.
        EXPECT_NE(warnings.find(std::string(" ") + c.value + " is out of range"), std::string::npos)
            << "the value as written: " << warnings;
        // Counting line ends counts the warnings: the other 34 tokens must cause none.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find("out of range"), std::string::npos) << warnings;
    }
    // Values in range and the "off" values pass in silence.
    std::vector<std::string> tokens = full_configuration;
    // A timbre factor of -1 and a step of 0 lie outside the working ranges but mean off, so they
    // are kept without a warning.
    tokens[1] = "-1.0";
    tokens[9] = "0";
    fresh_engine();
    testing::internal::CaptureStderr();
    read(join(tokens, 35));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(engine().settings.timbre_factor, -1.0f);
}

}  // namespace
}  // namespace kivo_test

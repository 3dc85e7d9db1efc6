// The module's reading of messages, settings and its configuration file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/sd_kivo/message_settings.h"
#include "app/sd_kivo/module_config.h"
#include "app/sd_kivo/protocol_output.h"
#include "app/sd_kivo/speech_text.h"
#include "app/sd_kivo/ssml_text.h"
#include "platform/cp1251.h"

namespace fs = std::filesystem;

namespace {

// Writes pieces as "[text]<mark>" so that a whole result fits in one string. The mark follows the
// text it comes after, and a piece without a mark shows its text alone.
std::string pieces_text(const std::vector<MessagePiece>& pieces) {
    std::string out;
    for (const MessagePiece& piece : pieces) {
        out += "[" + piece.text + "]";
        if (!piece.mark.empty()) {
            out += "<" + piece.mark + ">";
        }
    }
    return out;
}

// A named mark closes the piece before it, even an empty one, so one mark alone gives "[]<x>[]". A
// mark with no name, an empty name or an unclosed quote is dropped like other tags and does not
// split the text: "[abcd]". A break leaves a space, so that the words around it do not run
// together.
TEST(Ssml, TagsEntitiesAndMarks) {
    // References that name no valid character, such as zero, a surrogate or a number above 10FFFF,
    // stay as written. So does "&#x0010FFFF;", whose value is valid but which is longer than the
    // reader looks, while "&#x10FFFF;" is decoded.
    const struct {
        const char* ssml;
        const char* pieces;
    } cases[] = {
        {"Добър ден", "[Добър ден]"},
        {"<speak>Добър ден</speak>", "[Добър ден]"},
        {"<speak>едно<mark name=\"a\"/>две <mark name='b c'/></speak>", "[едно]<a>[две ]<b c>[]"},
        {"<mark   name = \"x\" />", "[]<x>[]"},
        {"a<mark/>b<mark name=\"\"/>c<mark name=\"open/>d", "[abcd]"},
        {"<mark nickname=\"n\"/>x", "[x]"},
        {"&lt;&gt;&amp;&quot;&apos;", "[<>&\"']"},
        {"&#1041;&#x431;&#X42f;", "[БбЯ]"},
        {"&nbsp; &#0; &#xD800; &#99999999; &amp", "[&nbsp; &#0; &#xD800; &#99999999; &amp]"},
        {"&&amp;&&#x10FFFF;&#x0010FFFF;&", "[&&&\U0010FFFF&#x0010FFFF;&]"},
        {"<mark name=\"&lt;1&gt;\"/>", "[]<<1>>[]"},
        {"едно<break time=\"1s\"/>две", "[едно две]"},
        {"текст <s", "[текст ]"},
        {"a > b", "[a > b]"},
        {"", "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces_text(read_ssml(c.ssml)), c.pieces) << c.ssml;
    }
    // Each '&' looks no further than an entity's length for its ';'.
    const std::string ampersands(1 << 20, '&');
    std::vector<MessagePiece> read = read_ssml(ampersands + "&amp;");
    ASSERT_EQ(read.size(), 1u);
    // A plain comparison in EXPECT_TRUE keeps a failure from printing two strings of a megabyte.
    EXPECT_TRUE(read[0].text == ampersands + "&");
}

// Results are turned back into UTF-8 so that the table stays readable. A character the code page
// lacks gives one space, but bytes that are not UTF-8 give one each: the surrogate and the
// overlong form three, the value above 10FFFF four. The lone "?" shows that a real question mark
// is kept.
TEST(SpeechText, FrontEndTextIsWindows1251WithAPauseForWhatItLacks) {
    const struct {
        std::string utf8;
        std::string utf8_of_result;
    } cases[] = {
        {"Добър ден, как сте?", "Добър ден, как сте?"},
        {"„Ёж“ — №5 €", "„Ёж“ — №5 €"},
        {"a☺b中c", "a b c"},                // one pause a character, not dropped
        {"x\xff\xc0y\xe2\x82z", "x  y  z"},  // a pause for each byte that is not UTF-8
        {"\xed\xa0\x80|\xe0\x80\x80|\xf4\x90\x80\x80", "   |   |    "},
        {std::string("a\0b\tc\nd", 7), "a b c d"},
        {"?", "?"},
    };
    for (const auto& c : cases) {
        const std::string bytes = front_end_text(c.utf8);
        EXPECT_EQ(cp1251_to_utf8(bytes), c.utf8_of_result) << c.utf8;
    }
    // Six bytes of UTF-8, but two characters, so two pauses.
    EXPECT_EQ(front_end_text("中中").size(), 2u);
}

// A higher mode names more signs: "some" only the @, "most" the brackets too, "all" also the comma
// and the exclamation mark. The @ and the opening bracket are replaced by their names, while the
// comma, closing bracket and exclamation mark stay after theirs, where they can still shape the
// phrase.
TEST(SpeechText, PunctuationModesAndSpelling) {
    const std::string text = "Да, @ и (б)!";
    const struct {
        PunctuationMode mode;
        const char* expanded;
    } cases[] = {
        {PunctuationMode::none, "Да, @ и (б)!"},
        {PunctuationMode::some, "Да,  кльомба  и (б)!"},
        {PunctuationMode::most, "Да,  кльомба  и  лява скоба б дясна скоба)!"},
        {PunctuationMode::all,
         "Да запетая,  кльомба  и  лява скоба б дясна скоба) удивителна!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_for_speech(text, c.mode, false), c.expanded);
    }
    // Spelling puts a comma after every character to separate the names. Capitals are read as
    // small letters, a consonant gets a vowel to be sayable, and "?" is named even with
    // punctuation mode none.
    EXPECT_EQ(expand_for_speech("Бя z7?", PunctuationMode::none, true),
              "бъ, я, зед, 7, въпросителна, ");
    EXPECT_EQ(expand_for_speech("ЪЬй", PunctuationMode::none, true),
              "ер голям, ер малък, и кратко, ");
    EXPECT_EQ(key_text("shift_a"), "shift a");
    EXPECT_EQ(key_text("ж"), "жъ");
    EXPECT_EQ(key_text("space"), "интервал");
}

TEST(Settings, ValuesInAndOutOfRange) {
    const struct {
        const char* name;
        const char* value;
        SettingResult result;
    } cases[] = {
        {"rate", "-100", SettingResult::applied},    {"rate", "101", SettingResult::invalid},
        {"rate", "5x", SettingResult::invalid},      {"rate", "", SettingResult::invalid},
        {"pitch", "100", SettingResult::applied},    {"volume", "-101", SettingResult::invalid},
        {"punctuation_mode", "most", SettingResult::applied},
        {"punctuation_mode", "NULL", SettingResult::invalid},
        {"spelling_mode", "on", SettingResult::applied},
        {"spelling_mode", "yes", SettingResult::invalid},
        {"synthesis_voice", "NULL", SettingResult::applied},
        {"pitch_range", "50", SettingResult::ignored},
        {"cap_let_recogn", "spell", SettingResult::ignored},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, so that no result depends on the one before. The range is
        // -100 to 100 with both ends allowed, and a number followed by other characters is refused
        // whole. "ignored" is for settings that are recognised but change nothing, which is not an
        // error.
        MessageSettings settings;
        EXPECT_EQ(apply_setting(settings, c.name, c.value), c.result) << c.name << "=" << c.value;
    }
    MessageSettings settings;
    apply_setting(settings, "rate", "-40");
    apply_setting(settings, "rate", "400");  // refused: the last good value stays
    apply_setting(settings, "synthesis_voice", "other");
    apply_setting(settings, "language", "NULL");
    EXPECT_EQ(settings.rate, -40);
    EXPECT_EQ(settings.synthesis_voice, "other");
    EXPECT_EQ(settings.language, "");
}

TEST(Settings, RatePitchAndVolumeOnTheEngine) {
    auto engine = std::make_unique<SpeechEngine>(nullptr);
    const VoiceSettings plain{.timbre_factor = 1.0f};
    const VoiceSettings own{1, 1.2f, 1, 1.5f};
    MessageSettings settings;
    apply_to_engine(*engine, own, settings);  // 0 and 0: the voice exactly as it is
    EXPECT_EQ(engine->settings.speed_on, 1);
    EXPECT_EQ(engine->settings.speed_factor, 1.2f);
    EXPECT_EQ(engine->settings.timbre_on, 1);
    EXPECT_EQ(engine->settings.timbre_factor, 1.5f);
    // The engine still holds the values of the voice before; both switches must go back to 0, so
    // applying settings replaces the old state and does not add to it.
    apply_to_engine(*engine, plain, settings);
    EXPECT_EQ(engine->settings.speed_on, 0);
    EXPECT_EQ(engine->settings.timbre_on, 0);

    settings.rate = 100;
    settings.pitch = -100;
    apply_to_engine(*engine, plain, settings);
    EXPECT_EQ(engine->settings.speed_on, 1);
    // The speed factor scales duration, so a smaller one is faster: 3 to the power of -rate/100
    // gives 1/3 at 100 and the square root of 3 at -50. It multiplies the voice's own factor, as
    // does the pitch, whose ends give 2 and 0.5: 1.5 * 0.5 = 0.75 below.
    EXPECT_FLOAT_EQ(engine->settings.speed_factor, 1.0f / 3.0f);
    EXPECT_EQ(engine->settings.timbre_on, 1);
    EXPECT_FLOAT_EQ(engine->settings.timbre_factor, 2.0f);
    settings.rate = -50;
    settings.pitch = 100;
    apply_to_engine(*engine, own, settings);
    EXPECT_FLOAT_EQ(engine->settings.speed_factor, 1.2f * std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(engine->settings.timbre_factor, 0.75f);
    // 0.6 * 0.5 would be 0.3, so the result is held at the lower limit of 0.5.
    apply_to_engine(*engine, VoiceSettings{0, 1.0f, 1, 0.6f}, settings);
    EXPECT_FLOAT_EQ(engine->settings.timbre_factor,
                    0.5f);  // never thinner than the menu's thinnest

    EXPECT_EQ(volume_gain(0), 1.0f);
    EXPECT_EQ(volume_gain(-100), 0.0f);
    EXPECT_EQ(volume_gain(-50), 0.5f);
    // The scale is not symmetric: -100 is silence, but 100 adds only a half. The values are exact
    // in binary, so EXPECT_EQ is enough.
    EXPECT_EQ(volume_gain(100), 1.5f);
}

TEST(Config, OptionsFoldersAndLinesNotUnderstood) {
    const fs::path dir = fs::temp_directory_path() / ("kivo_sd_config_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "kivo.conf";
    std::ofstream(path) << "# КИВО\n\n"
                           "KivoVoiceFolder \"/voices/main\"\n"
                           "KivoAddVoice \"second\" \"relative/voice\"   # comment\n"
                           "KivoAddVoice second /elsewhere\n"
                           "KivoAudioOutput alsa\n"
                           "KivoAlsaDevice \"plughw:0\"\n"
                           "KivoAudioOutput \"loud\"\n"
                           "KivoAlsaDevice \"unclosed\n"
                           "Debug 0\n"
                           "Unknown 1\n";
    std::vector<std::string> warnings;
    const ModuleConfig config = read_module_config(path, warnings);
    ASSERT_EQ(config.voices.size(), 2u);
    EXPECT_EQ(config.voices[0].name, "kivo");
    EXPECT_EQ(config.voices[0].folder, "/voices/main");
    EXPECT_EQ(config.voices[1].name, "second");
    EXPECT_EQ(config.voices[1].folder, dir / "relative/voice");
    EXPECT_EQ(config.audio, AudioChoice::alsa);
    EXPECT_EQ(config.alsa_device, "plughw:0");
    // The four are the repeated voice name, the output "loud", the unclosed quote and "Unknown";
    // "Debug 0" passes without one. A refused line leaves the earlier value, which is why the
    // output is still alsa and the device still plughw:0.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find(":5: "), std::string::npos);  // a second voice of that name
    EXPECT_NE(warnings[3].find("Unknown"), std::string::npos);

    warnings.clear();
    // A missing file is not fatal: it gives one warning and the defaults, a single voice with no
    // folder and audio through the server.
    const ModuleConfig defaults = read_module_config(dir / "missing.conf", warnings);
    EXPECT_EQ(defaults.voices.size(), 1u);
    EXPECT_TRUE(defaults.voices[0].folder.empty());
    EXPECT_EQ(defaults.audio, AudioChoice::server);
    EXPECT_EQ(warnings.size(), 1u);
    fs::remove_all(dir);
}

TEST(AudioEvent, LineEndsAndEscapesAreEscaped) {
    const std::uint8_t bytes[] = {'a', '\n', 0x7D, 0x2A, 0x5D, 0};
    std::string out;
    append_escaped(out, bytes, sizeof bytes);
    // An escaped byte is written as 7D and then the byte XOR 20 hex: the line end 0A becomes 7D
    // 2A, and 7D becomes 7D 5D. The bytes 2A and 5D on their own stay as they are, so six bytes
    // become eight.
    EXPECT_EQ(out, std::string("a\x7D\x2A\x7D\x5D\x2A\x5D", 7) + std::string(1, '\0'));
}

// Line ends must not get through, because an echoed one would split a reply that is read line by
// line. Every refused byte becomes one "?", so the seven bad bytes of the last case give seven.
TEST(ReplyText, OnlyPrintableUtf8IsEchoed) {
    const struct {
        std::string bytes;
        std::string echoed;
    } cases[] = {
        {"bell", "bell"},
        {"звънец", "звънец"},
        {std::string("a\nb\rc\0d\x7F", 8), "a?b?c?d?"},
        {"\xC0\xAF\xED\xA0\x80\xFF\xD0", "???????"},  // overlong, surrogate, stray bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reply_text(c.bytes), c.echoed);
    }
}

}  // namespace

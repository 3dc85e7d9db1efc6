// The 44 voice settings commands: what each stores, and nothing else; the file that keeps
// the choices from one run to the next.

#include "shell/voice_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/speech_engine.h"
#include "frontend/voice_loader.h"
#include "resources/command_ids.h"
#include "resources/main_menu.h"
#include "shell/voice_choices.h"
#include "tests/frontend/speaking_fixture.h"
#include "tests/shell/voice_setting_id.h"

namespace {

// Checks the voice settings commands at three levels: the values they store, the number of samples
// the renderer then makes, and the file that remembers them. For the stored values, an engine is
// filled with marker values, one command is applied, and read_settings is compared with what
// expected_settings builds from the table below. The render tests use two tiny sounds with known
// periods, so the expected lengths can be worked out by hand. The reload test applies every
// command and loads the voice again, and the last tests write and read the choices file. Settings
// persist in an engine, so the table and render tests start each case with a fresh one.
struct ExpectedCommand {
    std::uint16_t id;
    const char* label;   // the menu's, UTF-8
    const char* stores;  // "name=decimal ..."
};

// Popup by popup, in menu order.
const ExpectedCommand expected_commands[] = {
    {9088, "Нормална скорост", "speed_on=0 periods=-1"},
    {9108, "Малко по-бързо", "speed_on=1 speed_factor=0.8"},
    {9109, "Бързо", "speed_on=1 speed_factor=0.66"},
    {9087, "По-бързо", "speed_on=1 speed_factor=0.48"},
    {9110, "Много бързо", "speed_on=1 speed_factor=0.37"},
    {9086, "Свръхбързо", "speed_on=1 speed_factor=0.17"},
    {9089, "Бавно", "speed_on=1 speed_factor=1.3"},
    {9111, "Малко по-бавно", "speed_on=1 speed_factor=1.8"},
    {9090, "Още по-бавно", "speed_on=1 speed_factor=2.7"},
    {9091, "Много бавно", "speed_on=1 speed_factor=4.0"},
    {9102, "Свръхбавно", "speed_on=1 speed_factor=7.0"},
    {9092, "Обикновен тембър", "timbre_on=0"},
    {9093, "Дебел глас", "timbre_on=1 Tembre=1.1"},
    {9120, "По-дебел", "timbre_on=1 Tembre=1.25"},
    {9121, "Още по-дебел глас", "timbre_on=1 Tembre=1.42"},
    {9125, "Много дебел глас", "timbre_on=1 Tembre=1.7"},
    {9094, "Най-дебел глас", "timbre_on=1 Tembre=2.1"},
    {9095, "Тънък глас", "timbre_on=1 Tembre=0.95"},
    {9119, "Малко по-тънък", "timbre_on=1 Tembre=0.9"},
    {9122, "Средно по-тънък", "timbre_on=1 Tembre=0.81"},
    {9123, "Още по-тънък глас", "timbre_on=1 Tembre=0.72"},
    {9124, "Много тънък глас", "timbre_on=1 Tembre=0.61"},
    {9096, "Най-тънък глас", "timbre_on=1 Tembre=0.51"},
    {9097, "Без преход", "transitions_off=1"},
    {9098, "Нормален преход", "transitions_off=0 transition_step=-0.1"},
    {9099, "Удължен преход", "transitions_off=0 transition_step=0.12"},
    {9100, "По-удължен преход", "transitions_off=0 transition_step=0.06"},
    {9101, "Много дълъг преход", "transitions_off=0 transition_step=0.02"},
    {9107, "15 знака", "utterance_length=15"},
    {9103, "30 знака", "utterance_length=30"},
    {9104, "60 знака", "utterance_length=60"},
    {9105, "120 знака", "utterance_length=120"},
    {9106, "240 знака", "utterance_length=240"},
    {9118, "Различни периоди", "periods=-1"},
    {9112, "Периоди: 1", "periods=1"},
    {9113, "Периоди: 2", "periods=2"},
    {9114, "Периоди: 3", "periods=3"},
    {9115, "Периоди: 4", "periods=4"},
    {9116, "Периоди: 5", "periods=5"},
    {9117, "Периоди: 7", "periods=7"},
    {9126, "Периоди: 10", "periods=10"},
    {9127, "Периоди: 13", "periods=13"},
    {9128, "Периоди: 17", "periods=17"},
    {9129, "Периоди: 21", "periods=21"},
};

// Values no command stores, so any change shows.
constexpr std::int32_t untouched_int = 77;
// Exactly representable in binary, and above the largest factor in the table, 7.0.
constexpr float untouched_float = 9.5f;

// Covers the same eight settings that read_settings and expected_settings list. A new setting has
// to be added in all three, or a stray store to it goes unnoticed.
void set_untouched(SpeechEngine& engine) {
    engine.settings.speed_on = untouched_int;
    engine.settings.speed_factor = untouched_float;
    engine.settings.timbre_on = untouched_int;
    engine.settings.timbre_factor = untouched_float;
    engine.settings.transitions_off = untouched_int;
    engine.settings.transition_step = untouched_float;
    engine.settings.utterance_length = untouched_int;
    engine.settings.periods = untouched_int;
}

// Keyed by the names used in the stores column, so two snapshots compare with one EXPECT_EQ, and a
// failure prints the names with the values.
struct Settings {
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, float> floats;
};

// Tembre is the table's name for timbre_factor; the other names match their fields.
Settings read_settings(const SpeechEngine& engine) {
    return {{{"speed_on", engine.settings.speed_on},
             {"timbre_on", engine.settings.timbre_on},
             {"transitions_off", engine.settings.transitions_off},
             {"utterance_length", engine.settings.utterance_length},
             {"periods", engine.settings.periods}},
            {{"speed_factor", engine.settings.speed_factor},
             {"Tembre", engine.settings.timbre_factor},
             {"transition_step", engine.settings.transition_step}}};
}

// The untouched settings with the stores written over them; floats from their decimal text.
Settings expected_settings(const char* stores) {
    Settings settings;
    // Everything starts at its marker value, so a setting that stores does not name is expected to
    // be unchanged. An empty string therefore describes a command that stores nothing.
    settings.ints = {{"speed_on", untouched_int},
                     {"timbre_on", untouched_int},
                     {"transitions_off", untouched_int},
                     {"utterance_length", untouched_int},
                     {"periods", untouched_int}};
    settings.floats = {{"speed_factor", untouched_float},
                       {"Tembre", untouched_float},
                       {"transition_step", untouched_float}};
    std::istringstream words(stores);
    std::string word;
    // Words are split at white space. For "speed_on=1 speed_factor=0.66", speed_on becomes 1 and
    // speed_factor 0.66f, while the other ints stay 77 and the other floats 9.5.
    while (words >> word) {
        const std::string name = word.substr(0, word.find('='));
        const std::string decimal = word.substr(word.find('=') + 1);
        // The map that already holds the name decides whether the value is read as an integer or a
        // float.
        if (settings.ints.contains(name)) {
            settings.ints[name] = std::atoi(decimal.c_str());
        } else {
            // A misspelt name in the table is reported here. It is then added to the floats, so
            // the comparison with the engine's settings fails as well.
            EXPECT_TRUE(settings.floats.contains(name)) << name;
            // strtof rounds the decimal text to float directly, so the comparison can ask for
            // equality without a tolerance.
            settings.floats[name] = std::strtof(decimal.c_str(), nullptr);
        }
    }
    return settings;
}

TEST(VoiceSettings, EachCommandStoresExactlyItsValuesInMenuOrder) {
    const auto commands = voice_settings_commands();
    // Must stop the test on a mismatch, because the loop uses the same index for both tables.
    ASSERT_EQ(commands.size(), std::size(expected_commands));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ExpectedCommand& expected = expected_commands[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(commands[i].id, expected.id);

        // A new engine each time, so a value left by the command before cannot pass for one this
        // command stored.
        SpeechEngine engine;
        set_untouched(engine);
        EXPECT_TRUE(apply_voice_settings_command(engine, expected.id));
        const Settings stored = read_settings(engine);
        const Settings wanted = expected_settings(expected.stores);
        EXPECT_EQ(stored.ints, wanted.ints);
        EXPECT_EQ(stored.floats, wanted.floats);  // bit-exact floats
    }
}

// Gathers labels and IDs from the menu in order and compares them with both tables, so a command
// added, dropped or moved in one place alone fails here.
TEST(VoiceSettings, TheTableIsTheMenusThreePopups) {
    std::vector<std::uint16_t> in_menu;
    std::vector<std::string> labels;
    for (const MenuPopup& popup : main_menu) {
        const std::string label = popup.label;
        // Popups are recognised by their exact label, with the & that marks the access key.
        // Renaming one leaves its entries out of the lists and fails the test.
        if (label == "&Настройки" || label == "&Изказ" || label == "&Други") {
            for (const MenuEntry& entry : menu_entries(popup.popup)) {
                // "&Настройки" ends with the text's size, after a separator.
                if (entry.command != menu_separator && entry.command != command_id::larger_text &&
                    entry.command != command_id::smaller_text &&
                    entry.command != command_id::normal_text_size &&
                    entry.command != command_id::word_wrap &&
                    entry.command != common_keys_command) {
                    in_menu.push_back(entry.command);
                    labels.push_back(entry.label);
                }
            }
        }
    }
    std::vector<std::string> expected_labels;
    for (const ExpectedCommand& expected : expected_commands) {
        expected_labels.push_back(expected.label);
    }
    EXPECT_EQ(labels, expected_labels);
    std::vector<std::uint16_t> in_table;
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        in_table.push_back(command.id);
        // The ID test must accept each command in the table, besides the table matching the menu.
        EXPECT_TRUE(command_id::is_voice_setting(command.id)) << command.id;
    }
    EXPECT_EQ(in_menu, in_table);
}

TEST(VoiceSettings, OtherIdsStoreNothing) {
    // 0 and 65535 are the two ends of the 16-bit range; the others are commands from elsewhere in
    // the program.
    const std::uint16_t others[] = {0, command_id::speak, command_id::back, command_id::long_help,
                                    command_id::save, 65535};
    for (std::uint16_t id : others) {
        SpeechEngine engine;
        set_untouched(engine);
        EXPECT_FALSE(apply_voice_settings_command(engine, id)) << id;
        EXPECT_EQ(read_settings(engine).ints, expected_settings("").ints) << id;
        EXPECT_EQ(read_settings(engine).floats, expected_settings("").floats) << id;
    }
}

// Two tonal sounds of 10-sample periods: "a" repeated 2 times with its own step 0.1, "b" 3
// times with 0.3, so every period, and every transition period, is 10 samples long.
class VoiceSettingsRender : public ::testing::Test {
protected:
    void SetUp() override { make_engine(); }

    // Replaces the engine, which drops any settings that earlier commands stored. The tests call
    // it again before each case for that reason.
    void make_engine() {
        engine = std::make_unique<SpeechEngine>();
        engine->trace = nullptr;
        const std::vector<std::int16_t> period = {0, 900, 1800, 900, 0, -900, -1800, -900, 0, 0};
        make_row(0, "a.wav", 2, 0.1f, period);
        make_row(1, "b.wav", 3, 0.3f, period);
        allocate_buffers(*engine);
    }

    // Writes one period as a WAV file and enters it in the sound table under code, with its own
    // repeat count and transition step. The count is stored in 8 bits, so it must not exceed 255.
    void make_row(int code, const char* name, int count, float step,
                  const std::vector<std::int16_t>& period) {
        const std::string path = (folder.path() / name).string();
        write_wav(path, period);
        SoundEntry& row = engine->sound.sound_table[code];
        row.kind = sound_kind_t;
        row.repeat_count = static_cast<std::uint8_t>(count);
        row.step = step;
        // string::copy writes no terminating null. The limit leaves the last byte of file_name as
        // it was, and a longer path would be cut.
        path.copy(row.file_name, sizeof row.file_name - 1);
    }

    // Samples rendered for the plan after the commands, in order.
    std::int32_t rendered(std::vector<SoundCode> plan, std::vector<std::uint16_t> commands) {
        // Commands run in the given order on the same engine, so a later one overrides what an
        // earlier one stored.
        for (std::uint16_t id : commands) {
            EXPECT_TRUE(apply_voice_settings_command(*engine, id)) << id;
        }
        // The -1 marks the end of the plan, so callers pass the sound codes alone.
        plan.push_back(-1);
        std::copy(plan.begin(), plan.end(), engine->buffers.plan);
        reset_output(*engine);
        render_plan(*engine);
        // write_pos also counts the lead samples, so they are taken off to leave what the plan
        // itself produced.
        return engine->buffers.write_pos - lead_samples;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine;
};

TEST_F(VoiceSettingsRender, PeriodsAndSpeedSetTheRepeatCount) {
    struct Case {
        std::vector<std::uint16_t> commands;
        // The count is the chosen periods, or the sound's own 2, times the speed factor, cut to a
        // whole number and never below 1. For example 7 x 1.8 = 12.6 gives 12, and 2 x 0.48 = 0.96
        // gives 0, raised to 1.
        std::int32_t periods_of_a;
    } cases[] = {
        {{}, 2},
        {{voice_setting_id("Периоди: 2")}, 2},
        {{voice_setting_id("Периоди: 2"), voice_setting_id("Малко по-бързо")}, 1},  // 2 x 0.8 = 1.6
        {{voice_setting_id("Периоди: 7"), voice_setting_id("Малко по-бавно")},
         12},  // 7 x 1.8 = 12.6
        {{voice_setting_id("Периоди: 1"), voice_setting_id("Свръхбързо")},
         1},  // 0.17 truncates to 0, still 1
        {{voice_setting_id("Периоди: 21"), voice_setting_id("Свръхбавно")}, 147},
        {{voice_setting_id("Периоди: 3"), voice_setting_id("По-бързо"),
          voice_setting_id("Различни периоди")},
         1},  // varied periods keep the speed: 2 x 0.48
        {{voice_setting_id("Периоди: 5"), voice_setting_id("Бързо"),
          voice_setting_id("Нормална скорост")},
         2},  // normal speed ends both periods and speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        make_engine();
        // A plan of one sound has no transition, so its length is the repeat count times the 10
        // samples of a period.
        EXPECT_EQ(rendered({0}, c.commands), c.periods_of_a * 10);
    }
}

TEST_F(VoiceSettingsRender, TransitionCommandsSetTheCrossFade) {
    struct Case {
        std::vector<std::uint16_t> commands;
        // One divided by the step, rounded up: 1 / 0.12 = 8.33 gives 9 and 1 / 0.06 = 16.67 gives
        // 17. The normal transition stores a negative step, which leaves the sounds' own steps in
        // force: (0.1 + 0.3) / 2 = 0.2 gives 5.
        std::int32_t transition_periods;
    } cases[] = {
        {{voice_setting_id("Без преход")}, 0},
        {{voice_setting_id("Без преход"), voice_setting_id("Нормален преход")},
         5},                                             // the own steps' average 0.2
        {{voice_setting_id("Удължен преход")}, 9},       // 0.12
        {{voice_setting_id("По-удължен преход")}, 17},   // 0.06
        {{voice_setting_id("Много дълъг преход")}, 50},  // 0.02
        {{voice_setting_id("Много дълъг преход"), voice_setting_id("Без преход")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        make_engine();
        // The 2 periods of "a" and 3 of "b" play in full and the transition comes on top. With a
        // step of 0.12 that is (2 + 3 + 9) x 10 = 140 samples.
        EXPECT_EQ(rendered({0, 1}, c.commands), (2 + 3 + c.transition_periods) * 10);
    }
}

// A voice configuration with a value of its own for every setting the menu changes.
void write_voice(const std::filesystem::path& folder) {
    // The configuration names its files without a folder, which is why the test makes this folder
    // the current directory before loading. The none.pak and none.txt it names are not written,
    // and loading must succeed all the same.
    std::ofstream(folder / "osnova_kivo.txt")
        << "1 1.05  0 none.pak 0 0 none.pak  111 6 0.33 0 1.0 10000 100000\n"
           "sounds.txt units.txt 0 none.txt 0 expansions.txt 0 none.txt 0 none.txt 0 none.txt\n"
           "1 1.15 1  0 w w out.wav 0 0\n";
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the voice is loaded.
    std::ofstream(folder / "sounds.txt") << "-1\n";
    std::ofstream(folder / "units.txt") << "1 0 END\n";
    std::ofstream(folder / "expansions.txt") << "";
}

TEST(VoiceSettingsReload, AReloadReturnsEverySettingToTheConfiguration) {
    TempFolder folder;
    write_voice(folder.path());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    auto engine = std::make_unique<SpeechEngine>();
    engine->trace = nullptr;
    ASSERT_TRUE(load_voice(*engine));
    const Settings configured = read_settings(*engine);
    // 111 and 1.05 are values that no command stores, so finding them shows that they came from
    // the configuration.
    EXPECT_EQ(configured.ints.at("utterance_length"), 111);
    EXPECT_EQ(configured.floats.at("Tembre"), 1.05f);

    // Where commands set the same thing the last one wins, so the engine ends with an utterance
    // length of 240, 21 periods and a Tembre of 0.51.
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        apply_voice_settings_command(*engine, command.id);
    }
    // Makes sure the commands did change something; otherwise the reload would have nothing to
    // undo and the checks below would pass for no reason.
    EXPECT_NE(read_settings(*engine).ints, configured.ints);
    ASSERT_TRUE(load_voice(*engine));
    EXPECT_EQ(read_settings(*engine).ints, configured.ints);
    EXPECT_EQ(read_settings(*engine).floats, configured.floats);
    std::filesystem::current_path(previous);
}

}  // namespace

// ---- The remembered choices' file ----------------------------------------------------------

namespace {

// Writes each store as the setting's enum number, "=", the value and a space, in the order held:
// speed on at 0.66 reads "0=1 1=0.66 ". The numbers follow the enum, so reordering it changes the
// expected texts below. The stream prints six significant digits, so this does not show exactness;
// the test of every command's values does.
std::string choices_text(const VoiceChoices& choices) {
    std::ostringstream text;
    for (const SettingStore& store : choices.stores) {
        text << static_cast<int>(store.setting) << "=" << store.value << " ";
    }
    return text.str();
}

TEST(VoiceChoicesFile, EveryCommandsValuesComeBackExactly) {
    TempFolder folder;
    // The kivo folder is not created here, so write_voice_choices has to make it.
    const std::string path = (folder.path() / "kivo" / voice_choices_name).string();
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        VoiceChoices chosen;
        remember_command(chosen, command);
        // The same path serves every command, so each write must replace what the one before left.
        ASSERT_TRUE(write_voice_choices(path, chosen));
        const VoiceChoices read = read_voice_choices(path);
        // Stops the test on a mismatch, as the loop below indexes both lists by the same number.
        ASSERT_EQ(read.stores.size(), chosen.stores.size()) << command.id;
        for (std::size_t i = 0; i < read.stores.size(); ++i) {
            EXPECT_EQ(read.stores[i].setting, chosen.stores[i].setting);
            // Compared without a tolerance, so the decimal text in the file must bring back the
            // very same value.
            EXPECT_EQ(read.stores[i].value, chosen.stores[i].value) << command.id;
        }
    }
    // No file with the .partial suffix may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

// Only what some menu command stores is taken; the last line for a setting wins.
TEST(VoiceChoicesFile, LinesOutsideTheMenusValuesAreLeftOut) {
    struct Case {
        const char* contents;
        const char* read;
    };
    // A value counts only if a command stores that very value for the setting: utterance_length 16
    // is dropped because the menu has 15 and 30. Names are case-sensitive, and 0.66x is refused
    // for its tail, yet a separate word after the value is ignored, so " periods  5 extra" gives
    // 5. Windows line ends and a last line without a newline are accepted. The result keeps the
    // order of the lines, hence 5 before 4.
    const Case cases[] = {
        {"speed_on 1\nspeed_factor 0.66\nperiods 3\n", "0=1 1=0.66 7=3 "},
        {"periods 3\nperiods 21", "7=21 "},
        {"periods 1000000\nutterance_length -5\nutterance_length 16\nTembre 0\n", ""},
        {"speed_factor nan\nspeed_factor inf\nspeed_factor 0.66x\nspeed_factor 1e30\n", ""},
        {"speed 0.66\nSPEED_ON 1\n\n#periods 3\nperiods\n periods  5 extra\n", "7=5 "},
        {"transition_step -0.1\r\ntransitions_off 0\r\n", "5=-0.1 4=0 "},
        {"", ""},
    };
    TempFolder folder;
    const std::filesystem::path path = folder.path() / voice_choices_name;
    for (const Case& c : cases) {
        // Binary mode keeps the \r\n of one case as written. Opening empties the file left by the
        // case before, and the temporary stream closes before the read.
        std::ofstream(path, std::ios::binary) << c.contents;
        EXPECT_EQ(choices_text(read_voice_choices(path.string())), c.read) << c.contents;
    }
    // A file that does not exist reads as no choices at all, the same as an empty one.
    EXPECT_EQ(choices_text(read_voice_choices((folder.path() / "none").string())), "");
}

}  // namespace

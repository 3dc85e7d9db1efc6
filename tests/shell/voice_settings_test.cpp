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

namespace {

struct ExpectedCommand {
    std::uint16_t id;
    const char* stores;  // "name=decimal ..."
};

// Popup by popup, in menu order.
const ExpectedCommand expected_commands[] = {
    {command_id::normal_speed, "speed_on=0 periods=-1"},
    {command_id::slightly_faster, "speed_on=1 speed_factor=0.8"},
    {command_id::fast, "speed_on=1 speed_factor=0.66"},
    {command_id::faster, "speed_on=1 speed_factor=0.48"},
    {command_id::very_fast, "speed_on=1 speed_factor=0.37"},
    {command_id::fastest, "speed_on=1 speed_factor=0.17"},
    {command_id::slow, "speed_on=1 speed_factor=1.3"},
    {command_id::slightly_slower, "speed_on=1 speed_factor=1.8"},
    {command_id::slower, "speed_on=1 speed_factor=2.7"},
    {command_id::very_slow, "speed_on=1 speed_factor=4.0"},
    {command_id::slowest, "speed_on=1 speed_factor=7.0"},
    {command_id::normal_timbre, "timbre_on=0"},
    {command_id::deep_voice, "timbre_on=1 Tembre=1.1"},
    {command_id::deeper_voice, "timbre_on=1 Tembre=1.25"},
    {command_id::still_deeper_voice, "timbre_on=1 Tembre=1.42"},
    {command_id::very_deep_voice, "timbre_on=1 Tembre=1.7"},
    {command_id::deepest_voice, "timbre_on=1 Tembre=2.1"},
    {command_id::thin_voice, "timbre_on=1 Tembre=0.95"},
    {command_id::slightly_thinner_voice, "timbre_on=1 Tembre=0.9"},
    {command_id::thinner_voice, "timbre_on=1 Tembre=0.81"},
    {command_id::still_thinner_voice, "timbre_on=1 Tembre=0.72"},
    {command_id::very_thin_voice, "timbre_on=1 Tembre=0.61"},
    {command_id::thinnest_voice, "timbre_on=1 Tembre=0.51"},
    {command_id::no_transition, "transitions_off=1"},
    {command_id::normal_transition, "transitions_off=0 transition_step=-0.1"},
    {command_id::long_transition, "transitions_off=0 transition_step=0.12"},
    {command_id::longer_transition, "transitions_off=0 transition_step=0.06"},
    {command_id::longest_transition, "transitions_off=0 transition_step=0.02"},
    {command_id::utterance_15, "utterance_length=15"},
    {command_id::utterance_30, "utterance_length=30"},
    {command_id::utterance_60, "utterance_length=60"},
    {command_id::utterance_120, "utterance_length=120"},
    {command_id::utterance_240, "utterance_length=240"},
    {command_id::varied_periods, "periods=-1"},
    {command_id::periods_1, "periods=1"},
    {command_id::periods_2, "periods=2"},
    {command_id::periods_3, "periods=3"},
    {command_id::periods_4, "periods=4"},
    {command_id::periods_5, "periods=5"},
    {command_id::periods_7, "periods=7"},
    {command_id::periods_10, "periods=10"},
    {command_id::periods_13, "periods=13"},
    {command_id::periods_17, "periods=17"},
    {command_id::periods_21, "periods=21"},
};

// Values no command stores, so any change shows.
constexpr std::int32_t untouched_int = 77;
constexpr float untouched_float = 9.5f;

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

struct Settings {
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, float> floats;
};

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
    while (words >> word) {
        const std::string name = word.substr(0, word.find('='));
        const std::string decimal = word.substr(word.find('=') + 1);
        if (settings.ints.contains(name)) {
            settings.ints[name] = std::atoi(decimal.c_str());
        } else {
            EXPECT_TRUE(settings.floats.contains(name)) << name;
            settings.floats[name] = std::strtof(decimal.c_str(), nullptr);
        }
    }
    return settings;
}

TEST(VoiceSettings, EachCommandStoresExactlyItsValuesInMenuOrder) {
    const auto commands = voice_settings_commands();
    ASSERT_EQ(commands.size(), std::size(expected_commands));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ExpectedCommand& expected = expected_commands[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(commands[i].id, expected.id);

        SpeechEngine engine;
        set_untouched(engine);
        EXPECT_TRUE(apply_voice_settings_command(engine, expected.id));
        const Settings stored = read_settings(engine);
        const Settings wanted = expected_settings(expected.stores);
        EXPECT_EQ(stored.ints, wanted.ints);
        EXPECT_EQ(stored.floats, wanted.floats);  // bit-exact floats
    }
}

TEST(VoiceSettings, TheTableIsTheMenusThreePopups) {
    std::vector<std::uint16_t> in_menu;
    for (const MenuPopup& popup : main_menu) {
        const std::string label = popup.label;
        if (label == "&Настройки" || label == "&Изказ" || label == "&Други") {
            for (const MenuEntry& entry : menu_entries(popup.popup)) {
                in_menu.push_back(entry.command);
            }
        }
    }
    std::vector<std::uint16_t> in_table;
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        in_table.push_back(command.id);
        EXPECT_TRUE(command_id::is_voice_setting(command.id)) << command.id;
    }
    EXPECT_EQ(in_menu, in_table);
}

TEST(VoiceSettings, OtherIdsStoreNothing) {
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

    void make_engine() {
        engine = std::make_unique<SpeechEngine>();
        engine->trace = nullptr;
        const std::vector<std::int16_t> period = {0, 900, 1800, 900, 0, -900, -1800, -900, 0, 0};
        make_row(0, "a.wav", 2, 0.1f, period);
        make_row(1, "b.wav", 3, 0.3f, period);
        allocate_buffers(*engine);
    }

    void make_row(int code, const char* name, int count, float step,
                  const std::vector<std::int16_t>& period) {
        const std::string path = (folder.path() / name).string();
        write_wav(path, period);
        SoundEntry& row = engine->sound.sound_table[code];
        row.kind = sound_kind_t;
        row.repeat_count = static_cast<std::uint8_t>(count);
        row.step = step;
        path.copy(row.file_name, sizeof row.file_name - 1);
    }

    // Samples rendered for the plan after the commands, in order.
    std::int32_t rendered(std::vector<SoundCode> plan, std::vector<std::uint16_t> commands) {
        for (std::uint16_t id : commands) {
            EXPECT_TRUE(apply_voice_settings_command(*engine, id)) << id;
        }
        plan.push_back(-1);
        std::copy(plan.begin(), plan.end(), engine->buffers.plan);
        reset_output(*engine);
        render_plan(*engine);
        return engine->buffers.write_pos - lead_samples;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine;
};

TEST_F(VoiceSettingsRender, PeriodsAndSpeedSetTheRepeatCount) {
    using namespace command_id;
    struct Case {
        std::vector<std::uint16_t> commands;
        std::int32_t periods_of_a;
    } cases[] = {
        {{}, 2},
        {{periods_2}, 2},
        {{periods_2, slightly_faster}, 1},   // 2 x 0.8 = 1.6
        {{periods_7, slightly_slower}, 12},  // 7 x 1.8 = 12.6
        {{periods_1, fastest}, 1},           // 0.17 truncates to 0, still 1
        {{periods_21, slowest}, 147},
        {{periods_3, faster, varied_periods}, 1},  // varied periods keep the speed: 2 x 0.48
        {{periods_5, fast, normal_speed}, 2},      // normal speed ends both periods and speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        make_engine();
        EXPECT_EQ(rendered({0}, c.commands), c.periods_of_a * 10);
    }
}

TEST_F(VoiceSettingsRender, TransitionCommandsSetTheCrossFade) {
    using namespace command_id;
    struct Case {
        std::vector<std::uint16_t> commands;
        std::int32_t transition_periods;
    } cases[] = {
        {{no_transition}, 0},
        {{no_transition, normal_transition}, 5},  // the own steps' average 0.2
        {{long_transition}, 9},                   // 0.12
        {{longer_transition}, 17},                // 0.06
        {{longest_transition}, 50},               // 0.02
        {{longest_transition, no_transition}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        make_engine();
        EXPECT_EQ(rendered({0, 1}, c.commands), (2 + 3 + c.transition_periods) * 10);
    }
}

// A voice configuration with a value of its own for every setting the menu changes.
void write_voice(const std::filesystem::path& folder) {
    std::ofstream(folder / "osnova_kivo.txt")
        << "1 1.05  0 none.pak 0 0 none.pak  111 6 0.33 0 1.0 10000 100000\n"
           "sounds.txt units.txt 0 none.txt 0 expansions.txt 0 none.txt 0 none.txt 0 none.txt\n"
           "1 1.15 1  0 w w out.wav 0 0\n";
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
    EXPECT_EQ(configured.ints.at("utterance_length"), 111);
    EXPECT_EQ(configured.floats.at("Tembre"), 1.05f);

    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        apply_voice_settings_command(*engine, command.id);
    }
    EXPECT_NE(read_settings(*engine).ints, configured.ints);
    ASSERT_TRUE(load_voice(*engine));
    EXPECT_EQ(read_settings(*engine).ints, configured.ints);
    EXPECT_EQ(read_settings(*engine).floats, configured.floats);
    std::filesystem::current_path(previous);
}

}  // namespace

// ---- The remembered choices' file ----------------------------------------------------------

namespace {

std::string choices_text(const VoiceChoices& choices) {
    std::ostringstream text;
    for (const SettingStore& store : choices.stores) {
        text << static_cast<int>(store.setting) << "=" << store.value << " ";
    }
    return text.str();
}

TEST(VoiceChoicesFile, EveryCommandsValuesComeBackExactly) {
    TempFolder folder;
    const std::string path = (folder.path() / "kivo" / voice_choices_name).string();
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        VoiceChoices chosen;
        remember_command(chosen, command);
        ASSERT_TRUE(write_voice_choices(path, chosen));
        const VoiceChoices read = read_voice_choices(path);
        ASSERT_EQ(read.stores.size(), chosen.stores.size()) << command.id;
        for (std::size_t i = 0; i < read.stores.size(); ++i) {
            EXPECT_EQ(read.stores[i].setting, chosen.stores[i].setting);
            EXPECT_EQ(read.stores[i].value, chosen.stores[i].value) << command.id;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

// Only what some menu command stores is taken; the last line for a setting wins.
TEST(VoiceChoicesFile, LinesOutsideTheMenusValuesAreLeftOut) {
    struct Case {
        const char* contents;
        const char* read;
    };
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
        std::ofstream(path, std::ios::binary) << c.contents;
        EXPECT_EQ(choices_text(read_voice_choices(path.string())), c.read) << c.contents;
    }
    EXPECT_EQ(choices_text(read_voice_choices((folder.path() / "none").string())), "");
}

}  // namespace

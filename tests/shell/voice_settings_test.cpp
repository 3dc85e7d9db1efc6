// The 44 voice settings commands: what each stores, and nothing else.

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
#include "resources/menu_201.h"
#include "tests/frontend/speaking_fixture.h"

namespace {

struct ExpectedCommand {
    std::uint16_t id;
    const char* popup;
    const char* label;
    const char* stores;  // "name=decimal ...", as the menu's table lists them
};

// The menu, popup by popup, in menu order.
const ExpectedCommand expected_commands[] = {
    {9088, "&Настройки", "Нормална скорост", "speed_on=0 periods=-1"},
    {9108, "&Настройки", "Малко по-бързо", "speed_on=1 speed_factor=0.8"},
    {9109, "&Настройки", "Бързо", "speed_on=1 speed_factor=0.66"},
    {9087, "&Настройки", "По-бързо", "speed_on=1 speed_factor=0.48"},
    {9110, "&Настройки", "Много бързо", "speed_on=1 speed_factor=0.37"},
    {9086, "&Настройки", "Свръхбързо", "speed_on=1 speed_factor=0.17"},
    {9089, "&Настройки", "Бавно", "speed_on=1 speed_factor=1.3"},
    {9111, "&Настройки", "Малко по-бавно", "speed_on=1 speed_factor=1.8"},
    {9090, "&Настройки", "Още по-бавно", "speed_on=1 speed_factor=2.7"},
    {9091, "&Настройки", "Много бавно", "speed_on=1 speed_factor=4.0"},
    {9102, "&Настройки", "Свръхбавно", "speed_on=1 speed_factor=7.0"},
    {9092, "&Настройки", "Обикновен тембър", "timbre_on=0"},
    {9093, "&Настройки", "Дебел глас", "timbre_on=1 Tembre=1.1"},
    {9120, "&Настройки", "По-дебел", "timbre_on=1 Tembre=1.25"},
    {9121, "&Настройки", "Още по-дебел глас", "timbre_on=1 Tembre=1.42"},
    {9125, "&Настройки", "Много дебел глас", "timbre_on=1 Tembre=1.7"},
    {9094, "&Настройки", "Най-дебел глас", "timbre_on=1 Tembre=2.1"},
    {9095, "&Настройки", "Тънък глас", "timbre_on=1 Tembre=0.95"},
    {9119, "&Настройки", "Малко по-тънък", "timbre_on=1 Tembre=0.9"},
    {9122, "&Настройки", "Средно по-тънък", "timbre_on=1 Tembre=0.81"},
    {9123, "&Настройки", "Още по-тънък глас", "timbre_on=1 Tembre=0.72"},
    {9124, "&Настройки", "Много тънък глас", "timbre_on=1 Tembre=0.61"},
    {9096, "&Настройки", "Най-тънък глас", "timbre_on=1 Tembre=0.51"},
    {9097, "&Настройки", "Без преход", "transitions_off=1"},
    {9098, "&Настройки", "Нормален преход", "transitions_off=0 transition_step=-0.1"},
    {9099, "&Настройки", "Удължен преход", "transitions_off=0 transition_step=0.12"},
    {9100, "&Настройки", "По-удължен преход", "transitions_off=0 transition_step=0.06"},
    {9101, "&Настройки", "Много дълъг преход", "transitions_off=0 transition_step=0.02"},
    {9107, "&Изказ", "15 знака", "utterance_length=15"},
    {9103, "&Изказ", "30 знака", "utterance_length=30"},
    {9104, "&Изказ", "60 знака", "utterance_length=60"},
    {9105, "&Изказ", "120 знака", "utterance_length=120"},
    {9106, "&Изказ", "240 знака", "utterance_length=240"},
    {9118, "&Други", "Различни периоди", "periods=-1"},
    {9112, "&Други", "Периоди: 1", "periods=1"},
    {9113, "&Други", "Периоди: 2", "periods=2"},
    {9114, "&Други", "Периоди: 3", "periods=3"},
    {9115, "&Други", "Периоди: 4", "periods=4"},
    {9116, "&Други", "Периоди: 5", "periods=5"},
    {9117, "&Други", "Периоди: 7", "periods=7"},
    {9126, "&Други", "Периоди: 10", "periods=10"},
    {9127, "&Други", "Периоди: 13", "periods=13"},
    {9128, "&Други", "Периоди: 17", "periods=17"},
    {9129, "&Други", "Периоди: 21", "periods=21"},
};

// Values no command stores, so any change shows.
constexpr std::int32_t untouched_int = 77;
constexpr float untouched_float = 9.5f;

void set_untouched(SpeechEngine& engine) {
    engine.speed_on = untouched_int;
    engine.speed_factor = untouched_float;
    engine.timbre_on = untouched_int;
    engine.Tembre = untouched_float;
    engine.transitions_off = untouched_int;
    engine.transition_step = untouched_float;
    engine.utterance_length = untouched_int;
    engine.periods = untouched_int;
}

struct Settings {
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, float> floats;
};

Settings read_settings(const SpeechEngine& engine) {
    return {{{"speed_on", engine.speed_on},
             {"timbre_on", engine.timbre_on},
             {"transitions_off", engine.transitions_off},
             {"utterance_length", engine.utterance_length},
             {"periods", engine.periods}},
            {{"speed_factor", engine.speed_factor},
             {"Tembre", engine.Tembre},
             {"transition_step", engine.transition_step}}};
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
        SCOPED_TRACE(expected.label);
        EXPECT_EQ(commands[i].id, expected.id);
        EXPECT_STREQ(commands[i].popup, expected.popup);
        EXPECT_STREQ(commands[i].label, expected.label);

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
    std::vector<std::string> in_menu;
    for (const MenuPopup& popup : menu_201) {
        for (const MenuItem& item : popup.items) {
            if (find_voice_settings_command(item.command) != nullptr) {
                in_menu.push_back(std::string(popup.label) + " " + std::to_string(item.command) +
                                  " " + item.text);
            }
        }
    }
    std::vector<std::string> in_table;
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        in_table.push_back(std::string(command.popup) + " " + std::to_string(command.id) + " " +
                           command.label);
    }
    EXPECT_EQ(in_menu, in_table);
}

TEST(VoiceSettings, OtherIdsStoreNothing) {
    for (std::uint16_t id : {0, 9082, 9085, 9130, 9172, 65535}) {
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
        SoundEntry& row = engine->sound_table[code];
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
        std::copy(plan.begin(), plan.end(), engine->plan);
        reset_output(*engine);
        render_plan(*engine);
        return engine->write_pos - 44;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine;
};

TEST_F(VoiceSettingsRender, PeriodsAndSpeedSetTheRepeatCount) {
    struct Case {
        std::vector<std::uint16_t> commands;
        std::int32_t periods_of_a;
    } cases[] = {
        {{}, 2},
        {{9113}, 2},         // Периоди: 2
        {{9113, 9108}, 1},   // and Малко по-бързо: 2 x 0.8 = 1.6
        {{9117, 9111}, 12},  // Периоди: 7, Малко по-бавно: 12.6
        {{9112, 9086}, 1},  // Периоди: 1, Свръхбързо: 0.17 truncates to 0, still 1
        {{9129, 9102}, 147},      // Периоди: 21, Свръхбавно
        {{9114, 9087, 9118}, 1},  // Различни периоди keeps the speed: 2 x 0.48 = 0.96
        {{9116, 9109, 9088}, 2},  // Нормална скорост ends both periods and speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        make_engine();
        EXPECT_EQ(rendered({0}, c.commands), c.periods_of_a * 10);
    }
}

TEST_F(VoiceSettingsRender, TransitionCommandsSetTheCrossFade) {
    struct Case {
        std::vector<std::uint16_t> commands;
        std::int32_t transition_periods;
    } cases[] = {
        {{9097}, 0},        // Без преход
        {{9097, 9098}, 5},  // then Нормален преход: the own steps' average 0.2
        {{9099}, 9},        // Удължен преход, 0.12
        {{9100}, 17},       // По-удължен преход, 0.06
        {{9101}, 50},       // Много дълъг преход, 0.02
        {{9101, 9097}, 0},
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

#include "shell/voice_settings.h"

#include <array>

#include "engine/speech_engine.h"
#include "resources/command_ids.h"

namespace {

using enum VoiceSetting;

constexpr VoiceSettingsCommand one(std::uint16_t id, SettingStore store) {
    return {id, 1, {store, {}}};
}

constexpr VoiceSettingsCommand two(std::uint16_t id, SettingStore first, SettingStore second) {
    return {id, 2, {first, second}};
}

constexpr VoiceSettingsCommand speed(std::uint16_t id, float factor) {
    return two(id, {speed_on, 1}, {speed_factor, factor});
}

constexpr VoiceSettingsCommand timbre(std::uint16_t id, float factor) {
    return two(id, {timbre_on, 1}, {timbre_factor, factor});
}

constexpr VoiceSettingsCommand transition(std::uint16_t id, float step) {
    return two(id, {transitions_off, 0}, {transition_step, step});
}

constexpr VoiceSettingsCommand utterance(std::uint16_t id, int length) {
    return one(id, {utterance_length, static_cast<float>(length)});
}

constexpr VoiceSettingsCommand fixed_periods(std::uint16_t id, int count) {
    return one(id, {periods, static_cast<float>(count)});
}

constexpr std::array commands = {
    two(command_id::normal_speed, {speed_on, 0}, {periods, -1}),
    speed(command_id::slightly_faster, 0.8f),
    speed(command_id::fast, 0.66f),
    speed(command_id::faster, 0.48f),
    speed(command_id::very_fast, 0.37f),
    speed(command_id::fastest, 0.17f),
    speed(command_id::slow, 1.3f),
    speed(command_id::slightly_slower, 1.8f),
    speed(command_id::slower, 2.7f),
    speed(command_id::very_slow, 4.0f),
    speed(command_id::slowest, 7.0f),
    one(command_id::normal_timbre, {timbre_on, 0}),
    timbre(command_id::deep_voice, 1.1f),
    timbre(command_id::deeper_voice, 1.25f),
    timbre(command_id::still_deeper_voice, 1.42f),
    timbre(command_id::very_deep_voice, 1.7f),
    timbre(command_id::deepest_voice, 2.1f),
    timbre(command_id::thin_voice, 0.95f),
    timbre(command_id::slightly_thinner_voice, 0.9f),
    timbre(command_id::thinner_voice, 0.81f),
    timbre(command_id::still_thinner_voice, 0.72f),
    timbre(command_id::very_thin_voice, 0.61f),
    timbre(command_id::thinnest_voice, 0.51f),
    one(command_id::no_transition, {transitions_off, 1}),
    transition(command_id::normal_transition, -0.1f),
    transition(command_id::long_transition, 0.12f),
    transition(command_id::longer_transition, 0.06f),
    transition(command_id::longest_transition, 0.02f),

    utterance(command_id::utterance_15, 15),
    utterance(command_id::utterance_30, 30),
    utterance(command_id::utterance_60, 60),
    utterance(command_id::utterance_120, 120),
    utterance(command_id::utterance_240, 240),

    fixed_periods(command_id::varied_periods, -1),
    fixed_periods(command_id::periods_1, 1),
    fixed_periods(command_id::periods_2, 2),
    fixed_periods(command_id::periods_3, 3),
    fixed_periods(command_id::periods_4, 4),
    fixed_periods(command_id::periods_5, 5),
    fixed_periods(command_id::periods_7, 7),
    fixed_periods(command_id::periods_10, 10),
    fixed_periods(command_id::periods_13, 13),
    fixed_periods(command_id::periods_17, 17),
    fixed_periods(command_id::periods_21, 21),
};
static_assert(commands.size() ==
              command_id::last_voice_setting - command_id::first_voice_setting + 1);

}  // namespace

void store_setting(SpeechEngine& engine, SettingStore store) {
    const auto whole = static_cast<std::int32_t>(store.value);
    switch (store.setting) {
        case speed_on:
            engine.settings.speed_on = whole;
            break;
        case speed_factor:
            engine.settings.speed_factor = store.value;
            break;
        case timbre_on:
            engine.settings.timbre_on = whole;
            break;
        case timbre_factor:
            engine.settings.timbre_factor = store.value;
            break;
        case transitions_off:
            engine.settings.transitions_off = whole;
            break;
        case transition_step:
            engine.settings.transition_step = store.value;
            break;
        case utterance_length:
            engine.settings.utterance_length = whole;
            break;
        case periods:
            engine.settings.periods = whole;
            break;
    }
}

float setting_value(const SpeechEngine& engine, VoiceSetting setting) {
    switch (setting) {
        case speed_on:
            return static_cast<float>(engine.settings.speed_on);
        case speed_factor:
            return engine.settings.speed_factor;
        case timbre_on:
            return static_cast<float>(engine.settings.timbre_on);
        case timbre_factor:
            return engine.settings.timbre_factor;
        case transitions_off:
            return static_cast<float>(engine.settings.transitions_off);
        case transition_step:
            return engine.settings.transition_step;
        case utterance_length:
            return static_cast<float>(engine.settings.utterance_length);
        case periods:
            return static_cast<float>(engine.settings.periods);
    }
    return 0.0f;
}

std::span<const VoiceSettingsCommand> voice_settings_commands() {
    return commands;
}

const VoiceSettingsCommand* find_voice_settings_command(std::uint16_t id) {
    for (const VoiceSettingsCommand& command : commands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

bool apply_voice_settings_command(SpeechEngine& engine, std::uint16_t id) {
    const VoiceSettingsCommand* command = find_voice_settings_command(id);
    if (command == nullptr) {
        return false;
    }
    for (int i = 0; i < command->store_count; ++i) {
        store_setting(engine, command->stores[i]);
    }
    return true;
}

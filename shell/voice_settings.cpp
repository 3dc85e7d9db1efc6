#include "shell/voice_settings.h"

#include <array>

#include "engine/speech_engine.h"

namespace {

using enum VoiceSetting;

constexpr const char* settings_popup = "&Настройки";
constexpr const char* utterance_popup = "&Изказ";
constexpr const char* other_popup = "&Други";

constexpr VoiceSettingsCommand one(std::uint16_t id, const char* popup, const char* label,
                                   SettingStore store) {
    return {id, popup, label, 1, {store, {}}};
}

constexpr VoiceSettingsCommand two(std::uint16_t id, const char* popup, const char* label,
                                   SettingStore first, SettingStore second) {
    return {id, popup, label, 2, {first, second}};
}

constexpr VoiceSettingsCommand speed(std::uint16_t id, const char* label, float factor) {
    return two(id, settings_popup, label, {speed_on, 1}, {speed_factor, factor});
}

constexpr VoiceSettingsCommand timbre(std::uint16_t id, const char* label, float factor) {
    return two(id, settings_popup, label, {timbre_on, 1}, {Tembre, factor});
}

constexpr VoiceSettingsCommand transition(std::uint16_t id, const char* label, float step) {
    return two(id, settings_popup, label, {transitions_off, 0}, {transition_step, step});
}

constexpr VoiceSettingsCommand utterance(std::uint16_t id, const char* label, int length) {
    return one(id, utterance_popup, label, {utterance_length, static_cast<float>(length)});
}

constexpr VoiceSettingsCommand fixed_periods(std::uint16_t id, const char* label, int count) {
    return one(id, other_popup, label, {periods, static_cast<float>(count)});
}

constexpr std::array commands = {
    two(9088, settings_popup, "Нормална скорост", {speed_on, 0}, {periods, -1}),
    speed(9108, "Малко по-бързо", 0.8f),
    speed(9109, "Бързо", 0.66f),
    speed(9087, "По-бързо", 0.48f),
    speed(9110, "Много бързо", 0.37f),
    speed(9086, "Свръхбързо", 0.17f),
    speed(9089, "Бавно", 1.3f),
    speed(9111, "Малко по-бавно", 1.8f),
    speed(9090, "Още по-бавно", 2.7f),
    speed(9091, "Много бавно", 4.0f),
    speed(9102, "Свръхбавно", 7.0f),
    one(9092, settings_popup, "Обикновен тембър", {timbre_on, 0}),
    timbre(9093, "Дебел глас", 1.1f),
    timbre(9120, "По-дебел", 1.25f),
    timbre(9121, "Още по-дебел глас", 1.42f),
    timbre(9125, "Много дебел глас", 1.7f),
    timbre(9094, "Най-дебел глас", 2.1f),
    timbre(9095, "Тънък глас", 0.95f),
    timbre(9119, "Малко по-тънък", 0.9f),
    timbre(9122, "Средно по-тънък", 0.81f),
    timbre(9123, "Още по-тънък глас", 0.72f),
    timbre(9124, "Много тънък глас", 0.61f),
    timbre(9096, "Най-тънък глас", 0.51f),
    one(9097, settings_popup, "Без преход", {transitions_off, 1}),
    transition(9098, "Нормален преход", -0.1f),
    transition(9099, "Удължен преход", 0.12f),
    transition(9100, "По-удължен преход", 0.06f),
    transition(9101, "Много дълъг преход", 0.02f),

    utterance(9107, "15 знака", 15),
    utterance(9103, "30 знака", 30),
    utterance(9104, "60 знака", 60),
    utterance(9105, "120 знака", 120),
    utterance(9106, "240 знака", 240),

    fixed_periods(9118, "Различни периоди", -1),
    fixed_periods(9112, "Периоди: 1", 1),
    fixed_periods(9113, "Периоди: 2", 2),
    fixed_periods(9114, "Периоди: 3", 3),
    fixed_periods(9115, "Периоди: 4", 4),
    fixed_periods(9116, "Периоди: 5", 5),
    fixed_periods(9117, "Периоди: 7", 7),
    fixed_periods(9126, "Периоди: 10", 10),
    fixed_periods(9127, "Периоди: 13", 13),
    fixed_periods(9128, "Периоди: 17", 17),
    fixed_periods(9129, "Периоди: 21", 21),
};
static_assert(commands.size() == last_voice_settings_id - first_voice_settings_id + 1);

void store(SpeechEngine& engine, SettingStore store) {
    const auto whole = static_cast<std::int32_t>(store.value);
    switch (store.setting) {
        case speed_on:
            engine.speed_on = whole;
            break;
        case speed_factor:
            engine.speed_factor = store.value;
            break;
        case timbre_on:
            engine.timbre_on = whole;
            break;
        case Tembre:
            engine.Tembre = store.value;
            break;
        case transitions_off:
            engine.transitions_off = whole;
            break;
        case transition_step:
            engine.transition_step = store.value;
            break;
        case utterance_length:
            engine.utterance_length = whole;
            break;
        case periods:
            engine.periods = whole;
            break;
    }
}

}  // namespace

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
        store(engine, command->stores[i]);
    }
    return true;
}

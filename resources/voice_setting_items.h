#pragma once
// The 44 voice settings of the popups "&Настройки", "&Изказ" and "&Други", in menu order: each
// item's command ID, popup, label and what it stores. The menu bar shows these items and the
// voice settings commands (shell/voice_settings.h) store these values; the settings are named
// as in the voice choices file, and the shell's build refuses a name the engine does not know.
// An integer setting takes the value as a whole number; the floats are the single-precision
// numbers nearest to the decimals of the menu.

#include <cstddef>
#include <cstdint>

#include "resources/command_ids.h"
#include "resources/commands.h"

struct VoiceSettingValue {
    const char* setting;
    float value;
};

struct VoiceSettingItem {
    std::uint16_t id;
    Popup menu;
    const char* label;  // UTF-8
    int store_count;
    VoiceSettingValue stores[2];  // in the order they are stored: the flag before the value
};

constexpr VoiceSettingItem speed_item(std::uint16_t id, const char* label, float factor) {
    return {id, Popup::settings, label, 2, {{"speed_on", 1}, {"speed_factor", factor}}};
}

constexpr VoiceSettingItem timbre_item(std::uint16_t id, const char* label, float factor) {
    return {id, Popup::settings, label, 2, {{"timbre_on", 1}, {"Tembre", factor}}};
}

constexpr VoiceSettingItem transition_item(std::uint16_t id, const char* label, float step) {
    return {id, Popup::settings, label, 2, {{"transitions_off", 0}, {"transition_step", step}}};
}

constexpr VoiceSettingItem utterance_item(std::uint16_t id, const char* label, int length) {
    return {id, Popup::utterance, label, 1, {{"utterance_length", static_cast<float>(length)}}};
}

constexpr VoiceSettingItem periods_item(std::uint16_t id, const char* label, int count) {
    return {id, Popup::periods, label, 1, {{"periods", static_cast<float>(count)}}};
}

inline constexpr VoiceSettingItem voice_setting_items[] = {
    {9088, Popup::settings, "Нормална скорост", 2, {{"speed_on", 0}, {"periods", -1}}},
    speed_item(9108, "Малко по-бързо", 0.8f),
    speed_item(9109, "Бързо", 0.66f),
    speed_item(9087, "По-бързо", 0.48f),
    speed_item(9110, "Много бързо", 0.37f),
    speed_item(9086, "Свръхбързо", 0.17f),
    speed_item(9089, "Бавно", 1.3f),
    speed_item(9111, "Малко по-бавно", 1.8f),
    speed_item(9090, "Още по-бавно", 2.7f),
    speed_item(9091, "Много бавно", 4.0f),
    speed_item(9102, "Свръхбавно", 7.0f),
    {9092, Popup::settings, "Обикновен тембър", 1, {{"timbre_on", 0}}},
    timbre_item(9093, "Дебел глас", 1.1f),
    timbre_item(9120, "По-дебел", 1.25f),
    timbre_item(9121, "Още по-дебел глас", 1.42f),
    timbre_item(9125, "Много дебел глас", 1.7f),
    timbre_item(9094, "Най-дебел глас", 2.1f),
    timbre_item(9095, "Тънък глас", 0.95f),
    timbre_item(9119, "Малко по-тънък", 0.9f),
    timbre_item(9122, "Средно по-тънък", 0.81f),
    timbre_item(9123, "Още по-тънък глас", 0.72f),
    timbre_item(9124, "Много тънък глас", 0.61f),
    timbre_item(9096, "Най-тънък глас", 0.51f),
    {9097, Popup::settings, "Без преход", 1, {{"transitions_off", 1}}},
    transition_item(9098, "Нормален преход", -0.1f),
    transition_item(9099, "Удължен преход", 0.12f),
    transition_item(9100, "По-удължен преход", 0.06f),
    transition_item(9101, "Много дълъг преход", 0.02f),

    utterance_item(9107, "15 знака", 15),
    utterance_item(9103, "30 знака", 30),
    utterance_item(9104, "60 знака", 60),
    utterance_item(9105, "120 знака", 120),
    utterance_item(9106, "240 знака", 240),

    periods_item(9118, "Различни периоди", -1),
    periods_item(9112, "Периоди: 1", 1),
    periods_item(9113, "Периоди: 2", 2),
    periods_item(9114, "Периоди: 3", 3),
    periods_item(9115, "Периоди: 4", 4),
    periods_item(9116, "Периоди: 5", 5),
    periods_item(9117, "Периоди: 7", 7),
    periods_item(9126, "Периоди: 10", 10),
    periods_item(9127, "Периоди: 13", 13),
    periods_item(9128, "Периоди: 17", 17),
    periods_item(9129, "Периоди: 21", 21),
};

// The items fill the ID range command_id::first_voice_setting to last_voice_setting, each ID once.
constexpr bool voice_setting_ids_fill_their_range() {
    constexpr std::size_t range =
        command_id::last_voice_setting - command_id::first_voice_setting + 1;
    bool seen[range] = {};
    for (const VoiceSettingItem& item : voice_setting_items) {
        if (!command_id::is_voice_setting(item.id) ||
            seen[item.id - command_id::first_voice_setting]) {
            return false;
        }
        seen[item.id - command_id::first_voice_setting] = true;
    }
    return std::size(voice_setting_items) == range;
}
static_assert(voice_setting_ids_fill_their_range());

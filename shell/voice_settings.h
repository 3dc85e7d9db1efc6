#pragma once
// The voice settings commands of the popups "&Настройки", "&Изказ" and "&Други": each stores
// one or two values into the engine's settings and does nothing else.

#include <cstdint>
#include <span>

class SpeechEngine;

enum class VoiceSetting : std::uint8_t {
    speed_on,
    speed_factor,
    timbre_on,
    timbre_factor,
    transitions_off,
    transition_step,
    utterance_length,
    periods,
};

// An integer setting takes `value` as a whole number; the floats are the single-precision
// numbers nearest to the decimals of the menu.
struct SettingStore {
    VoiceSetting setting;
    float value;
};

struct VoiceSettingsCommand {
    std::uint16_t id;  // the menu item's command; its label is the menu's
    int store_count;
    SettingStore stores[2];  // in the order they are stored: the flag before the value
};

// The 44 commands, popup by popup, in menu order (command_id::first_voice_setting to
// command_id::last_voice_setting).
std::span<const VoiceSettingsCommand> voice_settings_commands();

// The command with this ID, or nullptr.
const VoiceSettingsCommand* find_voice_settings_command(std::uint16_t id);

// One store into the engine; an integer setting takes the value's whole part.
void store_setting(SpeechEngine& engine, SettingStore store);
// A setting's value as the engine holds it now.
float setting_value(const SpeechEngine& engine, VoiceSetting setting);

// Stores the command's values; false (and nothing stored) when the ID is not one of the 44.
bool apply_voice_settings_command(SpeechEngine& engine, std::uint16_t id);

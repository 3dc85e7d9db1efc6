#pragma once
// The voice settings commands of the popups "&Настройки", "&Изказ" and "&Други": each stores
// one or two values into the engine's settings and does nothing else. The items, their labels
// and their values are the rows of resources/voice_setting_items.h.

#include <cstdint>
#include <span>

#include "engine/voice_settings.h"

class SpeechEngine;

struct VoiceSettingsCommand {
    std::uint16_t id = 0;  // the menu item's command; its label is the menu's
    int store_count = 0;
    SettingStore stores[2] = {};  // in the order they are stored: the flag before the value
};

// The 44 commands, popup by popup, in menu order.
std::span<const VoiceSettingsCommand> voice_settings_commands();

// The command with this ID, or nullptr.
const VoiceSettingsCommand* find_voice_settings_command(std::uint16_t id);

// Stores the command's values; false (and nothing stored) when the ID is not one of the 44.
bool apply_voice_settings_command(SpeechEngine& engine, std::uint16_t id);

/*
 * Turns the rows of the menu table into an array of commands while compiling, and finds them again
 * by ID at run time. Applying an ID looks it up first and only then passes its values to the
 * engine, in table order. The array is constant and lives as long as the program, so the span and
 * pointers given out stay valid.
 */
#include "shell/voice_settings.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "engine/speech_engine.h"
#include "resources/voice_setting_items.h"

namespace {

// Evaluated by the compiler: an item that names a setting the engine does not have stops the
// build at the throw.
constexpr VoiceSettingsCommand command_of(const VoiceSettingItem& item) {
    VoiceSettingsCommand command{item.id, item.store_count, {}};
    for (int i = 0; i < item.store_count; ++i) {
        VoiceSetting kind{};
        if (!voice_setting_named(item.stores[i].setting, kind)) {
            throw "a voice menu item stores a setting the engine does not have";
        }
        command.stores[i] = {kind, item.stores[i].value};
    }
    return command;
}

constexpr auto all_commands = [] {
    std::array<VoiceSettingsCommand, std::size(voice_setting_items)> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = command_of(voice_setting_items[i]);
    }
    return all;
}();

}  // namespace

std::span<const VoiceSettingsCommand> voice_settings_commands() {
    return all_commands;
}

const VoiceSettingsCommand* find_voice_settings_command(std::uint16_t id) {
    for (const VoiceSettingsCommand& command : all_commands) {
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
    // Only the first store_count entries count: in a command with one value, stores[1] still holds
    // its default and must not reach the engine.
    for (int i = 0; i < command->store_count; ++i) {
        store_setting(engine, command->stores[i]);
    }
    return true;
}

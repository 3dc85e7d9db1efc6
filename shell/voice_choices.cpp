/*
 * Remembers the voice settings chosen from the menu in a text file, a name and a number on each
 * line, and shows them as check marks. A choice is applied to the engine, merged into
 * editor.voice_choices, written out and followed by new marks. Remembered choices are read back,
 * checked against the menu's commands and stored in the engine. The marks are drawn from the
 * engine's values, not from the remembered choices.
 */
#include "shell/voice_choices.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/speech_engine.h"
#include "platform/file_replacement.h"
#include "platform/main_window.h"
#include "shell/choices_file.h"
#include "shell/editor_state.h"

namespace {

// A number from the file counts only if some menu command stores exactly that value for that
// setting; others are dropped.
bool some_command_stores(SettingStore wanted) {
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        for (int i = 0; i < command.store_count; ++i) {
            if (command.stores[i].setting == wanted.setting &&
                command.stores[i].value == wanted.value) {
                return true;
            }
        }
    }
    return false;
}

// Keeps at most one entry for a setting: a new value replaces the old one in place, so of repeated
// lines in the file the last valid one wins.
void remember(VoiceChoices& choices, SettingStore store) {
    for (SettingStore& kept : choices.stores) {
        if (kept.setting == store.setting) {
            kept.value = store.value;
            return;
        }
    }
    choices.stores.push_back(store);
}

bool in_group(VoiceSetting setting, VoiceGroup group) {
    return voice_setting_row_of(setting).group == group;
}

}  // namespace

std::string voice_choices_path(const std::string& memory_file) {
    return choices_file_path(memory_file, voice_choices_name);
}

VoiceChoices read_voice_choices(const std::string& path) {
    VoiceChoices choices;
    for (const auto& [name, number] : read_choice_lines(path)) {
        VoiceSetting setting{};
        if (!voice_setting_named(name, setting)) {
            continue;
        }
        float value = 0.0f;
        const char* end = number.data() + number.size();
        const auto [stop, error] = std::from_chars(number.data(), end, value);
        // The whole number must be used up: "1.5x" parses as 1.5 but stops before the end, and the
        // line is skipped.
        if (error == std::errc() && stop == end && some_command_stores({setting, value})) {
            remember(choices, {setting, value});
        }
    }
    return choices;
}

bool write_voice_choices(const std::string& path, const VoiceChoices& choices) {
    std::string text;
    for (const SettingStore& store : choices.stores) {
        char number[32];
        // to_chars gives the shortest form that reads back as the same float, whatever the locale,
        // so the exact comparison in some_command_stores still holds after a reload.
        const auto written = std::to_chars(number, number + sizeof number, store.value);
        text += std::string(voice_setting_row_of(store.setting).name) + " " +
                std::string(number, written.ptr) + "\n";
    }
    return write_choices_file(path, text);
}

void remember_command(VoiceChoices& choices, const VoiceSettingsCommand& command) {
    for (int i = 0; i < command.store_count; ++i) {
        remember(choices, command.stores[i]);
    }
}

void apply_voice_choices(SpeechEngine& engine, const VoiceChoices& choices) {
    for (const SettingStore& store : choices.stores) {
        store_setting(engine, store);
    }
}

VoiceGroup voice_group(const VoiceSettingsCommand& command) {
    // The first store decides the group, so a command needs at least one.
    return voice_setting_row_of(command.stores[0].setting).group;
}

bool is_in_force(const SpeechEngine& engine, const VoiceSettingsCommand& command) {
    const VoiceGroup group = voice_group(command);
    for (int i = 0; i < command.store_count; ++i) {
        const SettingStore& store = command.stores[i];
        // Stores outside the command's own group are passed over: another command may change those
        // settings without taking this one's check mark away.
        if (in_group(store.setting, group) && setting_value(engine, store.setting) != store.value) {
            return false;
        }
    }
    return true;
}

bool choose_voice_setting(EditorState& editor, std::uint16_t id) {
    const VoiceSettingsCommand* command = find_voice_settings_command(id);
    // A command that is unknown or not applied is not remembered. The engine is used unchecked and
    // must be set.
    if (command == nullptr || !apply_voice_settings_command(*editor.engine, id)) {
        return false;
    }
    remember_command(editor.voice_choices, *command);
    if (!editor.voice_choices_file.empty()) {
        // The result is not looked at: if the write fails, the choice still holds for this run.
        write_voice_choices(editor.voice_choices_file, editor.voice_choices);
    }
    if (editor.main_window != nullptr) {
        show_voice_check_marks(*editor.main_window, *editor.engine);
    }
    return true;
}

void apply_remembered_voice_choices(EditorState& editor) {
    editor.voice_choices = editor.voice_choices_file.empty()
                               ? VoiceChoices{}
                               : read_voice_choices(editor.voice_choices_file);
    // Without a file the choices are empty and the engine keeps its values.
    apply_voice_choices(*editor.engine, editor.voice_choices);
}

// The engine's present settings stay as they are; only the memory of them goes. A file that is
// already absent is no error here.
void forget_voice_choices(EditorState& editor) {
    editor.voice_choices = {};
    if (!editor.voice_choices_file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(editor.voice_choices_file, ignored);
    }
}

namespace {

// The utterance item nearest the length in force, when no item holds it exactly (a voice's
// own length, 300 for the default voice, is none of the menu's).
const VoiceSettingsCommand* nearest_utterance_item(const SpeechEngine& engine) {
    const float length = setting_value(engine, VoiceSetting::utterance_length);
    const VoiceSettingsCommand* nearest = nullptr;
    float nearest_distance = 0;
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        if (voice_group(command) != VoiceGroup::utterance) {
            continue;
        }
        if (is_in_force(engine, command)) {
            // One exact match is enough: its item gets the mark, and no nearest one is wanted.
            return nullptr;
        }
        for (int i = 0; i < command.store_count; ++i) {
            const SettingStore& store = command.stores[i];
            const float distance = std::abs(store.value - length);
            // The strict comparison leaves a tie to the earlier command: with 300 in force, stored
            // lengths of 200 and 400 are equally near, and the one listed first wins.
            if (store.setting == VoiceSetting::utterance_length &&
                (nearest == nullptr || distance < nearest_distance)) {
                nearest = &command;
                nearest_distance = distance;
            }
        }
    }
    return nearest;
}

}  // namespace

void show_voice_check_marks(MainWindow& window, const SpeechEngine& engine) {
    const VoiceSettingsCommand* nearest = nearest_utterance_item(engine);
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        // When nearest is null it equals no command's address, and only the items in force are
        // checked. Every command is set, so old marks are cleared too.
        window.set_menu_item_checked(command.id,
                                     is_in_force(engine, command) || &command == nearest);
    }
}

#pragma once
// The voice settings chosen from the menu are remembered from one run to the next in a file
// of their own beside the memory file, "nastroiki_glas.txt": one line for each setting that a
// command has changed, its name and its value ("speed_factor 0.66"). They are applied once the
// voice has been loaded; reloading the voice forgets them. Each group of the menu (speed,
// timbre, transitions, utterance length, periods) shows its item in force with a check mark.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/voice_choices_state.h"
#include "shell/voice_settings.h"

class MainWindow;
class SpeechEngine;
struct EditorState;

inline constexpr const char* voice_choices_name = "nastroiki_glas.txt";

// The file beside memory_file.
std::string voice_choices_path(const std::string& memory_file);

// A missing or unreadable file gives no choices. A line is taken only when it names a setting
// and a value that some menu command stores, so nothing outside the menu's range gets in.
VoiceChoices read_voice_choices(const std::string& path);
// Through a new file that replaces the old one; false when it could not be written.
bool write_voice_choices(const std::string& path, const VoiceChoices& choices);

void remember_command(VoiceChoices& choices, const VoiceSettingsCommand& command);
void apply_voice_choices(SpeechEngine& engine, const VoiceChoices& choices);

VoiceGroup voice_group(const VoiceSettingsCommand& command);
// True when every value the command stores into its own group's settings is the engine's.
bool is_in_force(const SpeechEngine& engine, const VoiceSettingsCommand& command);

// A voice settings command as the editor runs it: stores its values, remembers them in the
// editor's file and moves the check marks. False when id is not one of the 44.
bool choose_voice_setting(EditorState& editor, std::uint16_t id);
// After the voice has been loaded at start-up: the choices remembered in the editor's file
// are applied.
void apply_remembered_voice_choices(EditorState& editor);
// After a reload: the remembered choices are forgotten, their file removed.
void forget_voice_choices(EditorState& editor);
// A check mark on each group's item in force, none on the others; in "&Изказ", whose items may
// all differ from the voice's own length, the nearest item when none is in force.
void show_voice_check_marks(MainWindow& window, const SpeechEngine& engine);

#pragma once
// The editor's voice: loaded from the voice folder while the main window is created, and again
// by the reload command.

#include <filesystem>
#include <vector>

#include "frontend/voice_folder.h"

struct EditorState;

// Finds the voice folder (the current directory when it holds a voice, else the first
// of bundled that does), loads the voice into the editor's engine and allocates its buffers.
// A voice that cannot be loaded is reported in one message box; the editor then runs without
// speech. The voice choices remembered from the last run are applied.
bool load_editor_voice(EditorState& editor,
                       const std::vector<std::filesystem::path>& bundled = bundled_voice_folders());
// Reads the voice configuration again; settings chosen from the menu are undone and no longer
// remembered. Only while no speaking thread runs (the reload command waits for it). False
// when the configuration could not be read.
bool reload_voice(EditorState& editor);

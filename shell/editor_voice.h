#pragma once
// The editor's voice: its engine, made once the voice folder is known; the voice loaded while
// the main window is created, and again by the reload command.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "frontend/voice_folder.h"

class SpeechEngine;
struct EditorState;

// An engine for the editor's voice folder: the current directory when it holds a voice, else
// the first of bundled that does. When none does, the engine has no folder and
// load_editor_voice reports it. Progress lines of the loaders go to trace (none when null).
std::unique_ptr<SpeechEngine> make_editor_engine(
    std::FILE* trace, const std::vector<std::filesystem::path>& bundled = bundled_voice_folders());

// Loads the voice into the editor's engine and allocates its buffers. A voice that cannot be
// loaded is reported in one message box; the editor then runs without speech. The voice
// choices remembered from the last run are applied.
bool load_editor_voice(EditorState& editor);
// Reads the voice configuration again; settings chosen from the menu are undone and no longer
// remembered. Only while no speaking thread runs (the reload command waits for it). False
// when the configuration could not be read.
bool reload_voice(EditorState& editor);

#pragma once
// The editor's voice: loaded from the voice folder while the main window is created, and again
// by the reload command.

// Changes into the voice folder, loads the voice and allocates the engine's buffers. A voice
// that cannot be loaded is reported once; the editor then runs without speech.
void load_editor_voice();
// Reads the voice configuration again; settings chosen from the menu are undone.
void reload_voice();

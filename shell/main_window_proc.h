#pragma once
// The main window's procedure: builds the editor and the status bar, loads the voice, keeps
// the editor filling the client area above the status bar and writes the memory file on close.

#include "platform/main_window.h"

struct EditorState;

void main_window_proc(EditorState& editor, MainWindow& window, const WindowEvent& event);

#pragma once
// The main window's procedure: builds the editor and the status bar, loads the voice, keeps
// the editor filling the client area above the status bar and writes the memory file on close.

#include "platform/edit_control.h"
#include "platform/main_window.h"

void main_window_proc(MainWindow& window, const WindowEvent& event);

// The editor's own procedure, kept while edit_passthrough_proc is installed.
inline EditProcedure saved_edit_proc = nullptr;
bool edit_passthrough_proc(EditControl& control, EditMessage& message);

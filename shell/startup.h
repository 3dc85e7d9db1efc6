#pragma once
// The editor's start-up: memory file, main window, menu, accelerators, the last-document entry,
// then the event loop.

#include <memory>

class MainWindow;
struct EditorState;

// Everything before the event loop, for editor (whose memory_file and engine are set); the
// window is shown. Nothing when it cannot be made (the failure has been reported). The
// window's events reach editor, which must outlive the window. The unsaved text is kept in
// editor.recovery_folder; with none it is not.
std::unique_ptr<MainWindow> open_editor_window(EditorState& editor);

// Opens the window and runs the event loop; returns the loop's exit code, 0 after a failure.
// The end of the user's session (SIGTERM, SIGHUP) closes the window as the close box does.
int run_editor(EditorState& editor);

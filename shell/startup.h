#pragma once
// The editor's start-up: memory file, main window, menu, accelerators, the last-document entry,
// then the event loop.

#include <memory>
#include <string>

class MainWindow;

// Everything before the event loop; the window is shown. Nothing when it cannot be made (the
// failure has been reported). The unsaved text is kept in recovery_folder; with none it is not.
std::unique_ptr<MainWindow> open_editor_window(const std::string& memory_file,
                                               const std::string& recovery_folder = {});

// Opens the window and runs the event loop; returns the loop's exit code, 0 after a failure.
// The end of the user's session (SIGTERM, SIGHUP) closes the window as the close box does.
int run_editor(const std::string& memory_file, const std::string& recovery_folder);

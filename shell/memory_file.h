#pragma once
// The memory file: the window rectangle, the current document's path and its text code, kept
// from one run to the next. Three lines: "%d %d %d %d", then the path and '#', then the code.

#include <cstdint>
#include <string>

#include "platform/application.h"
#include "platform/main_window.h"

inline constexpr WindowRect default_window_rect{20, 20, 600, 400};
inline constexpr std::int32_t memory_path_limit = 50;

struct MemoryFileContents {
    WindowRect rect = default_window_rect;
    char last_document_path[256] = {};
    std::int32_t text_code = 1251;
};

// $XDG_CONFIG_HOME/kivo/pamet.slv, else ~/.config/kivo/pamet.slv.
std::string memory_file_path();

// A missing file, or one that is not a regular file, gives the defaults. A rectangle with
// fewer than four numbers, or with an edge beyond twice the screen's size, is replaced by the
// default (the window keeps any rectangle to its minimum size); the path is read up to '#' or
// 50 characters, then the code (0 when the file holds none).
MemoryFileContents read_memory_file(const std::string& path, ScreenSize screen);

// The window's first rectangle for a screen: no larger than the screen and wholly on it, so a
// rectangle another screen or a minimised window left, or one turned inside out, still shows
// the window. A width or height below the window's minimum takes the default's.
WindowRect fit_window_rect(const WindowRect& rect, ScreenSize screen);

// Creates the folder when needed; false when the file could not be written.
bool write_memory_file(const std::string& path, const WindowRect& rect, const char* current_path,
                       std::int32_t text_code);

#pragma once
// The editor's GUI globals. They live for the whole process; the shell sets them while the main
// window is created, before the first command, and every other part reaches them here. Tests
// point them at windows and controls of their own.

#include "platform/cp1251_literal.h"

class MainWindow;
class EditControl;
class StatusBar;

inline MainWindow* main_window = nullptr;
inline EditControl* edit_control = nullptr;
inline StatusBar* status_bar = nullptr;
inline constexpr const char* base_caption = "КИВО 07.05.2004"_cp1251;
// The document path of the memory file: at most 50 characters and a zero byte.
inline char last_document_path[256] = {};

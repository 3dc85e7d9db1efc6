#pragma once
// The window's own choices, remembered from one run to the next beside the voice choices in
// "nastroiki_prozorec.txt": the text's size ("text_zoom 2") and the word wrap ("word_wrap 1",
// on unless the user turned it off). Ctrl+Plus and Ctrl+Minus make the text larger and
// smaller, "&Нормален размер на текста" gives the font's own size again, "&Пренасяне на
// редовете" turns the wrap on and off (its item checked while on), "&Обичайни клавиши" switches
// between КИВО's keys and the common ones ("keys common").

#include <cstdint>
#include <string>

#include "shell/window_choices_state.h"

struct EditorState;

inline constexpr const char* window_choices_name = "nastroiki_prozorec.txt";

// The file beside memory_file.
std::string window_choices_path(const std::string& memory_file);
// A missing or unreadable file, or a line out of range, gives the defaults.
WindowChoices read_window_choices(const std::string& path);
// Through a new file that replaces the old one; false when it could not be written.
bool write_window_choices(const std::string& path, const WindowChoices& choices);

// At start-up, once the edit control exists: the remembered choices are read and shown.
void apply_remembered_window_choices(EditorState& editor);
// Larger, smaller and normal text, the word wrap and the keys; false for any other ID.
bool run_window_choice_command(EditorState& editor, std::uint16_t id);

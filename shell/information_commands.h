#pragma once
// The information commands: text statistics, the version dialog, the editor's font and the
// documents opened with the desktop's handler.

#include <cstdint>

struct EditorState;

// The version dialog's text: its first line names both versions; under 256 bytes.
extern const char* const version_text;

// "%d %s %d %s" of the character count, " знака в ", the line count and " реда".
void format_statistics(char (&message)[256], std::int32_t characters, std::int32_t lines);

void show_statistics(EditorState& editor);
void show_version(EditorState& editor);
void change_font(EditorState& editor);
// The long help, the résumé and the synthesis help; any other command does nothing.
void open_help_document(EditorState& editor, std::uint16_t command);

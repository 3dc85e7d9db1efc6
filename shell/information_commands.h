#pragma once
// The information commands: text statistics, the version dialog, the editor's font and the
// documents opened with the desktop's handler.

#include <cstdint>

inline constexpr std::uint16_t statistics_command = 9066;
inline constexpr std::uint16_t font_command = 9068;
inline constexpr std::uint16_t version_command = 9069;
inline constexpr std::uint16_t long_help_command = 9130;
inline constexpr std::uint16_t resume_command = 9131;
inline constexpr std::uint16_t synthesis_help_command = 9132;

// The version dialog's text: its first line names both versions; under 256 bytes.
extern const char* const version_text;

// "%d %s %d %s" of the character count, " знака в ", the line count and " реда".
void format_statistics(char (&message)[256], std::int32_t characters, std::int32_t lines);

void show_statistics();
void show_version();
void change_font();
// Commands 9130, 9131 and 9132; any other command does nothing.
void open_help_document(std::uint16_t command);

#pragma once
// The small files of remembered choices beside the memory file: one "name value" pair a line,
// at most a few kilobytes, written whole through a new file that replaces the old one.

#include <string>
#include <utility>
#include <vector>

// The file beside memory_file with this name.
std::string choices_file_path(const std::string& memory_file, const char* name);
// The lines that hold a name and a value, in order; none when the file is missing.
std::vector<std::pair<std::string, std::string>> read_choice_lines(const std::string& path);
// Makes the folder when needed; false when the file could not be written.
bool write_choices_file(const std::string& path, const std::string& text);

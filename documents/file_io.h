#pragma once
// Small file-system helpers shared by the readers and writers of documents: names are
// file-system names, not Windows-1251 paths.

#include <cstdint>
#include <string>
#include <string_view>

// An XDG base folder: the variable's value when it is an absolute path, else the folder below
// the user's home ("$HOME/.config" for XDG_CONFIG_HOME with ".config").
std::string xdg_base_folder(const char* variable, const char* below_home);

// The folder part of a name ("." when it has none) and the last part.
std::string folder_of(const std::string& name);
std::string base_name_of(const std::string& name);

// Writes every byte, going on after interruptions; false on the first failure.
bool write_all_bytes(int fd, std::string_view bytes);
// Flushes the folder holding name, so that a rename in it is on disk.
void sync_folder_of(const std::string& name);

// Reads a whole regular file of fewer than limit bytes; a FIFO or device is never waited on.
bool read_regular_file(const std::string& name, std::uint64_t limit, std::string& bytes);

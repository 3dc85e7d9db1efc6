#pragma once
// Small file-system helpers shared by the readers and writers of documents: names are
// file-system names, not Windows-1251 paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"  // the names and writes shared with every writer

// What a file on disk is: another program's save changes at least one of these, a rename over
// it the device and inode.
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file name leads to (links followed); not known when there is none.
FileIdentity file_identity(const std::string& name);

// An XDG base folder: the variable's value when it is an absolute path, else the folder below
// the user's home ("$HOME/.config" for XDG_CONFIG_HOME with ".config").
std::string xdg_base_folder(const char* variable, const char* below_home);

// Reads a whole regular file of fewer than limit bytes; a FIFO or device is never waited on.
bool read_regular_file(const std::string& name, std::uint64_t limit, std::string& bytes);
// The same for a file of the user's own, not reached through a symbolic link.
bool read_own_regular_file(const std::string& name, std::uint64_t limit, std::string& bytes);

#pragma once
// Writing a file so that a failure never destroys the old one: the text goes into a new file
// in the same folder, which takes the old file's place only once every byte is on disk.

#include <cstddef>
#include <string>
#include <string_view>

struct ReplacementFile {
    std::string target;     // file-system name of the file to replace (a symbolic link followed)
    std::string temporary;  // the new file being written beside it
    int descriptor = -1;
    bool failed = false;
    std::string pending;  // chunks gathered into large writes
};

// path is a Windows-1251 byte string. False when the new file cannot be made, or when the old
// file exists and may not be written.
bool begin_replacement(ReplacementFile& file, std::string_view path);
bool write_replacement_chunk(ReplacementFile& file, const char* bytes, std::size_t count);
// Flushes the new file to disk and puts it in place of the old one, keeping the old file's
// permissions. On any failure, or when a chunk failed before, the new file is removed and the
// old one stays as it was.
bool finish_replacement(ReplacementFile& file);
void abandon_replacement(ReplacementFile& file);

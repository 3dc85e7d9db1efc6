#pragma once
// Writing a file so that a failure never destroys the old one. Normally the text goes into a
// new file in the same folder, which takes the old file's place only once every byte is on
// disk. A file with more than one hard link is written in place instead, so that every link
// keeps seeing it; a copy of its old contents is first put beside it as ".NAME.kivo-backup"
// and copied back if the write fails. Hidden files that an interrupted save left beside the
// file are removed by its next successful save.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ReplacementFile {
    std::string target;     // file-system name of the file to replace (a symbolic link followed)
    std::string temporary;  // the new file being written beside it
    std::string backup;     // in place: the copy of the old contents
    bool in_place = false;
    int descriptor = -1;
    bool failed = false;
    std::uint64_t written = 0;
    std::string pending;  // chunks gathered into large writes
};

// path is a Windows-1251 byte string. False when the new file cannot be made, or when the old
// file exists and may not be written.
bool begin_replacement(ReplacementFile& file, std::string_view path);
bool write_replacement_chunk(ReplacementFile& file, const char* bytes, std::size_t count);
// Flushes the new text to disk and puts it in place of the old one, keeping the old file's
// permissions. On any failure, or when a chunk failed before, the old contents stay (or come
// back from the backup) as they were.
bool finish_replacement(ReplacementFile& file);
void abandon_replacement(ReplacementFile& file);

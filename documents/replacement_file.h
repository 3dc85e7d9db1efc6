#pragma once
// Writing a document so that a failure never destroys the old one. Normally the text goes into
// a new file beside it (platform/file_replacement.h), which takes the old file's place only
// once every byte is on disk. A file with more than one hard link is written in place instead,
// so that every link keeps seeing it: a copy of its old contents is first put beside it as
// ".NAME.kivo-backup-PID-RANDOM", created as safely as the new files, and copied back if the
// write fails. A backup that a killed save left behind stays until the user has chosen what
// becomes of it (find_interrupted_backup); new files an ended save left go with the next save.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

struct ReplacementFile {
    std::string target;           // file-system name of the file to replace (a link followed)
    FileReplacement replacement;  // the new file being written beside it
    std::string backup;           // in place: the copy of the old contents
    bool in_place = false;
    int descriptor = -1;
    bool failed = false;
    int error = 0;  // errno of the first failure
    std::uint64_t written = 0;
    std::string pending;  // chunks gathered into large writes
};

// path is a Windows-1251 byte string. False when the new file cannot be made, when the old
// file exists and may not be written, or when path is a link another user owns in a sticky
// folder such as /tmp. Every failure leaves its errno in file.error.
bool begin_replacement(ReplacementFile& file, std::string_view path);
bool write_replacement_chunk(ReplacementFile& file, const char* bytes, std::size_t count);
// Flushes the new text to disk and puts it in place of the old one, keeping the old file's
// permissions. On any failure, or when a chunk failed before, the old contents stay (or come
// back from the backup) as they were.
bool finish_replacement(ReplacementFile& file);
void abandon_replacement(ReplacementFile& file);

// The backup of an in-place save of path (a Windows-1251 path) that never finished: one of the
// user's own, left by an editor that no longer runs. Nothing when there is none.
std::optional<std::string> find_interrupted_backup(std::string_view path);
// Copies the backup's contents back into the document in place and removes it; false, with
// the backup kept, when that fails.
bool restore_interrupted_backup(std::string_view path, const std::string& backup);
void discard_interrupted_backup(const std::string& backup);

#pragma once
// Opening an output the user named (kivo-say -o, the editor's saved speech) so that it is
// written as the user meant and as no one else sharing a folder could steer it:
// - a regular file, or a name not yet taken, is replaced whole (file_replacement.h): it appears
//   complete or not at all, with the old file's mode, and is left to the system to flush
//   (CommitFlush::by_system), since what goes here is audio that can be made again;
// - a symbolic link is opened through the kernel's own path resolution, so that the kernel's
//   protections for shared folders hold, and the file it names is written in place; a link
//   that another user owns in a sticky folder such as /tmp is not followed at all (EACCES);
// - anything else (a pipe, a FIFO, a device) is written directly and never replaced.
// A regular file the user may not write is not replaced behind its back (EACCES).

#include <string>

#include "platform/file_replacement.h"

struct OutputFile {
    int fd = -1;                  // where the bytes go
    FileReplacement replacement;  // holds fd while a file is replaced
    bool replacing = false;
    int error = 0;  // errno of a failed open or commit
};

bool open_output_file(OutputFile& out, const std::string& path);
// Closes the output; a replaced file takes its name only now.
bool commit_output_file(OutputFile& out);
// Closes the output and removes a replacement that was not committed.
void abandon_output_file(OutputFile& out);

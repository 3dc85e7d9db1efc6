#pragma once
// Writing a file so that it appears whole or not at all, and so that nobody else sharing its
// folder can read it early, guess its name or slip a link in its way: every file the programs
// write goes through here.
//
//     FileReplacement file;
//     if (!begin_file_replacement(file, target)) -> std::strerror(file.error) says why
//     write_all_bytes(file.fd, ...) as often as needed
//     commit_file_replacement(file)           // or abandon_file_replacement(file)
//
// The new file is made beside the target as ".NAME.kivo-PID-RANDOM" (".kivo-PID-RANDOM" when
// the name leaves no room), created O_CREAT|O_EXCL|O_NOFOLLOW, so an existing file or link is
// never opened, with the mode a new file gets from the umask, or 0600 until an old target's own
// mode is set, before the first byte. The commit flushes it (unless told otherwise), gives it
// the old file's owner, renames it over the target and flushes the folder.

#include <sys/types.h>

#include <string>
#include <string_view>

struct FileReplacement {
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();  // abandons a replacement not committed

    std::string target;     // file-system name; a symbolic link there is replaced, not followed
    std::string temporary;  // the new file while it is written
    int fd = -1;
    bool replaces = false;  // the target existed as a regular file
    uid_t old_owner = 0;
    gid_t old_group = 0;
    int error = 0;  // errno of the first failure
};

// Makes the new file beside target; the mode it will have is the old file's, else what the
// umask leaves of new_file_mode.
bool begin_file_replacement(FileReplacement& file, const std::string& target,
                            mode_t new_file_mode = 0666);
// The mode the file will have, when it is not the one begin chose.
bool set_file_replacement_mode(FileReplacement& file, mode_t mode);

// Whether a commit waits for the disk. A user's text and the programs' own files are flushed
// before the rename and the folder after it, so that a power cut leaves the old file or the new
// one. Audio the programs make can be made again and is left to the system's own writing, as
// cp, sox and ffmpeg leave theirs: flushing 16 MB of a page's speech took as long as making it.
// The rename still keeps a killed run from leaving a partial file under the target's name.
enum class CommitFlush { to_disk, by_system };

bool commit_file_replacement(FileReplacement& file, CommitFlush flush = CommitFlush::to_disk);
void abandon_file_replacement(FileReplacement& file);

// The whole of a small file at once: begin, write, commit.
bool replace_file_with(const std::string& target, std::string_view bytes);

// Creates "<prefix><RANDOM>" in folder for writing, never an existing name or a link, with mode
// (less the umask); the descriptor, or -1 with errno set. name receives the full name.
int create_unique_file(const std::string& folder, std::string_view prefix, std::string& name,
                       mode_t mode = 0600);

// Ten letters no one can guess, for a name of ours beside others' files.
std::string random_name_letters();

// The hidden prefix of the new files beside target, as above, without RANDOM.
std::string temporary_prefix(const std::string& target);
// Removes the new files beside target that a process which has ended left behind.
void remove_abandoned_temporaries(const std::string& target);

// A symbolic link at name that another user owns in a sticky folder such as /tmp: following
// it would let that user choose which of our files gets written.
bool is_foreign_link_in_shared_folder(const std::string& name);

// The folder part of a name ("." when it has none) and the last part.
std::string folder_of(const std::string& name);
std::string base_name_of(const std::string& name);
// Writes every byte, going on after interruptions; false (errno set) on the first failure.
bool write_all_bytes(int fd, std::string_view bytes);
// Flushes the folder holding name, so that a rename in it is on disk.
void sync_folder_of(const std::string& name);

/*
 * Saves a document in one of two ways, chosen in begin_replacement: into a new file that is
 * renamed over the old one, or in place under a backup when the file has several hard links.
 * Chunks then gather in pending and go out in large writes, and a failure is remembered until
 * finish_replacement, which commits, or for an in-place save copies the backup back. An open
 * descriptor marks a save under way; finishing and abandoning reset it. The last functions find,
 * restore or discard a backup whose editor ended in the middle of a save.
 */
#include "documents/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

#include "documents/document_file.h"
#include "documents/file_io.h"

namespace {

// The result is the file to replace, so saving through a link changes the file it leads to and
// keeps the link. A link that cannot be resolved keeps its own name.
std::string resolve_link(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return name;
    }
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

constexpr std::string_view kBackupMark = "kivo-backup";
constexpr std::size_t kRandomRoom = 16;

// ".NAME.kivo-backup-PID-", or ".kivo-backup-INODE-PID-" for a name too long for it.
std::string backup_prefix(const std::string& target, ino_t inode) {
    // For a.txt and process 42 the sum is 2 + 5 + 11 + 1 + 3 + 16 = 38, within NAME_MAX, so the
    // prefix is ".a.txt.kivo-backup-42-". For a long name the inode identifies the document
    // instead, as writing in place does not change it.
    std::string pid = std::to_string(::getpid()) + "-";
    std::string base = base_name_of(target);
    if (2 + base.size() + kBackupMark.size() + 1 + pid.size() + kRandomRoom <= NAME_MAX) {
        return "." + base + "." + std::string(kBackupMark) + "-" + pid;
    }
    return "." + std::string(kBackupMark) + "-" + std::to_string(inode) + "-" + pid;
}

// kill with signal 0 sends nothing and only tests. An error other than ESRCH, such as EPERM for
// another user's process, counts as running; text that is not a positive number counts as ended.
bool process_runs(std::string_view digits) {
    std::string number(digits);
    char* end = nullptr;
    long pid = std::strtol(number.c_str(), &end, 10);
    return !number.empty() && *end == '\0' && pid > 0 &&
           (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// A backup of target's by its name: the bare name an older editor wrote, or one whose editor
// no longer runs.
bool names_interrupted_backup(std::string_view entry, const std::string& target, ino_t inode) {
    for (std::string mark : {"." + base_name_of(target) + "." + std::string(kBackupMark),
                             "." + std::string(kBackupMark) + "-" + std::to_string(inode)}) {
        if (entry == mark) {
            return true;
        }
        if (!entry.starts_with(mark + "-")) {
            continue;
        }
        // For a.txt, ".a.txt.kivo-backup-42-x7" leaves "42-x7", so process 42 is asked about.
        std::string_view rest = entry.substr(mark.size() + 1);
        std::size_t dash = rest.find('-');
        return dash != std::string_view::npos && !process_runs(rest.substr(0, dash));
    }
    return false;
}

// Copies from into the descriptor to, which it replaces, and flushes it.
bool copy_into(const std::string& from, int to) {
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The source is opened before the truncation: if that fails, the destination keeps its
    // contents. Writing starts at the descriptor's current offset, so it must be newly opened.
    bool ok = in >= 0 && ::ftruncate(to, 0) == 0;
    char buffer[1 << 16];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_all_bytes(to, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (in >= 0) {
        ::close(in);
    }
    return ok && ::fsync(to) == 0;
}

// Writes into the existing file instead of replacing it, so that its other hard links get the old
// contents back too.
bool copy_back(const std::string& backup, const std::string& target) {
    int out = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = out >= 0 && copy_into(backup, out);
    return out >= 0 && ::close(out) == 0 && ok;
}

// The backup takes its name only once it is whole on disk, so that a backup found after a
// crash always holds the old contents; its name is on disk before the first byte of the
// document changes.
bool make_backup(ReplacementFile& file, const struct stat& old) {
    std::string folder = folder_of(file.target);
    std::string copy;
    int fd = create_unique_file(folder, temporary_prefix(file.target), copy);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, old.st_mode & 0777) == 0 && copy_into(file.target, fd);
    ok = ::close(fd) == 0 && ok;
    std::string prefix = backup_prefix(file.target, old.st_ino);
    for (int attempt = 0; ok && attempt < 100; ++attempt) {
        file.backup = folder + "/" + prefix + random_name_letters();
        // link fails on a name already taken, where rename would overwrite it. EEXIST leads to a
        // try with new letters; another error gives up.
        if (::link(copy.c_str(), file.backup.c_str()) == 0) {
            break;
        }
        ok = errno == EEXIST;
        file.backup.clear();
    }
    ::unlink(copy.c_str());
    if (ok && !file.backup.empty()) {
        sync_folder_of(file.backup);
        return true;
    }
    file.backup.clear();
    return false;
}

bool begin_in_place(ReplacementFile& file, const struct stat& old) {
    file.in_place = true;
    if (!make_backup(file, old)) {
        discard_interrupted_backup(file.backup);
        return false;
    }
    // Opened without O_TRUNC, so the old length stays until finish_in_place cuts the file to
    // written: with 100 old bytes and 60 new ones, the last 40 go there.
    file.descriptor = ::open(file.target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.descriptor < 0) {
        discard_interrupted_backup(file.backup);
    }
    return file.descriptor >= 0;
}

// The editor streams in small chunks; a few large writes save most of the system calls.
constexpr std::size_t kWriteSize = 1 << 20;

// Keeps the errno of the first failure.
bool failure(ReplacementFile& file, int error) {
    if (file.error == 0) {
        file.error = error != 0 ? error : EIO;
    }
    return false;
}

void write_all(ReplacementFile& file, const char* bytes, std::size_t count) {
    if (!file.failed && !write_all_bytes(file.descriptor, std::string_view(bytes, count))) {
        file.failed = true;
        failure(file, errno);
    }
    file.written += file.failed ? 0 : count;
}

void write_pending(ReplacementFile& file) {
    write_all(file, file.pending.data(), file.pending.size());
    file.pending.clear();
}

bool finish_in_place(ReplacementFile& file) {
    bool ok = !file.failed && ::ftruncate(file.descriptor, static_cast<off_t>(file.written)) == 0 &&
              ::fsync(file.descriptor) == 0;
    // close stands first in the condition so that it runs even after an earlier failure.
    ok = ::close(file.descriptor) == 0 && ok;
    if (!ok) {
        failure(file, errno);
    }
    file.descriptor = -1;
    if (ok) {
        discard_interrupted_backup(file.backup);
        return true;
    }
    // The backup goes only once the old contents are whole again.
    if (copy_back(file.backup, file.target)) {
        discard_interrupted_backup(file.backup);
    }
    return false;
}

bool finish_by_rename(ReplacementFile& file) {
    // The descriptor belongs to file.replacement, so it is only forgotten here, not closed.
    file.descriptor = -1;
    return !file.failed &&
           (commit_file_replacement(file.replacement) || failure(file, file.replacement.error));
}

}  // namespace

bool begin_replacement(ReplacementFile& file, std::string_view path) {
    // Drops an unfinished earlier save held in file before its fields are reset.
    abandon_replacement(file);
    file.backup.clear();
    file.in_place = false;
    file.failed = false;
    file.error = 0;
    file.written = 0;
    file.pending.clear();
    // System calls stop at a zero byte, so such a path would name another file.
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return failure(file, ENOENT);
    }
    std::string named = system_path(path);
    // Asked before links are resolved, since the resolved name no longer shows the link.
    if (is_foreign_link_in_shared_folder(named)) {
        return failure(file, EACCES);
    }
    file.target = resolve_link(named);
    struct stat old {};
    bool exists = ::stat(file.target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return failure(file, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    }
    // A rename needs write permission on the folder only, so without this test a read-only
    // document would be replaced.
    if (exists && ::access(file.target.c_str(), W_OK) != 0) {
        return failure(file, errno);
    }
    // A rename would give one name the new text and leave the other links on the old.
    if (exists && old.st_nlink > 1) {
        return begin_in_place(file, old) || failure(file, errno);
    }
    if (!begin_file_replacement(file.replacement, file.target)) {
        return failure(file, file.replacement.error);
    }
    file.descriptor = file.replacement.fd;
    return true;
}

bool write_replacement_chunk(ReplacementFile& file, const char* bytes, std::size_t count) {
    // What was gathered goes out first, to keep the order. With 900,000 bytes waiting, a chunk of
    // 200,000 makes 1,100,000, above 1,048,576, so the 900,000 are written and the new chunk is
    // gathered. True may mean only gathered: a write error can show at a later chunk or at the
    // finish.
    if (file.pending.size() + count > kWriteSize) {
        write_pending(file);
    }
    if (count >= kWriteSize) {
        write_all(file, bytes, count);
    } else {
        file.pending.append(bytes, count);
    }
    return !file.failed;
}

bool finish_replacement(ReplacementFile& file) {
    if (file.descriptor < 0) {
        return false;
    }
    write_pending(file);
    bool ok = file.in_place ? finish_in_place(file) : finish_by_rename(file);
    abandon_file_replacement(file.replacement);
    if (ok) {
        remove_abandoned_temporaries(file.target);
    }
    return ok;
}

void abandon_replacement(ReplacementFile& file) {
    if (file.descriptor < 0) {
        return;
    }
    if (!file.in_place) {
        file.descriptor = -1;
        abandon_file_replacement(file.replacement);
        return;
    }
    ::close(file.descriptor);
    file.descriptor = -1;
    if (file.written == 0 || copy_back(file.backup, file.target)) {
        discard_interrupted_backup(file.backup);
    }
}

std::optional<std::string> find_interrupted_backup(std::string_view path) {
    // Resolved as in begin_replacement, so that the folder searched is the one make_backup writes
    // to.
    std::string target = resolve_link(system_path(path));
    struct stat document {};
    if (path.empty() || ::stat(target.c_str(), &document) != 0 || !S_ISREG(document.st_mode)) {
        return std::nullopt;
    }
    DIR* listing = ::opendir(folder_of(target).c_str());
    if (listing == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info {};
        // Only a plain file of the user's own: anyone may leave a file of this name in /tmp.
        if (names_interrupted_backup(entry->d_name, target, document.st_ino) &&
            ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1) {
            found = folder_of(target) + "/" + entry->d_name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// copy_back flushes the document before the backup is removed, so one of the two is whole at any
// moment.
bool restore_interrupted_backup(std::string_view path, const std::string& backup) {
    if (!copy_back(backup, resolve_link(system_path(path)))) {
        return false;
    }
    discard_interrupted_backup(backup);
    return true;
}

void discard_interrupted_backup(const std::string& backup) {
    if (!backup.empty()) {
        ::unlink(backup.c_str());
    }
}

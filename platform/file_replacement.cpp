/*
 * Builds new content under a hidden temporary name and moves it over the target with rename, which
 * swaps the directory entry in one step. begin_file_replacement fills the FileReplacement, the
 * caller writes through its fd, and commit_file_replacement closes and renames; a system call
 * failure that stops either one goes through fail, which records the error and abandons the
 * temporary. A non-negative fd means the file is still open, and a non-empty temporary means a
 * name still has to be removed. Temporary names carry the process id, by which
 * remove_abandoned_temporaries later recognises leftovers.
 */
#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::string_view kOwnMark = "kivo-";
constexpr std::size_t kRandomLength = 10;
constexpr std::string_view kRandomLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

}  // namespace

std::string random_name_letters() {
    unsigned char bytes[kRandomLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR) {
            std::abort();  // no kernel of ours lacks getrandom; a guessable name is no fallback
        }
        // An interrupted call returns -1 and adds nothing, so the loop asks again for the bytes
        // still lacking.
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string letters;
    for (unsigned char byte : bytes) {
        // The table holds 64 letters (26 + 26 + 10 + 2) and a byte has 256 values, so each letter
        // answers to exactly 4 of them. A table whose size does not divide 256 would favour its
        // first letters.
        letters += kRandomLetters[byte % kRandomLetters.size()];
    }
    return letters;
}

namespace {

bool fail(FileReplacement& file) {
    // errno is read before the abandon, whose close and unlink may change it. EIO stands in for a
    // zero errno, so that a failure never leaves error at 0.
    if (file.error == 0) {
        file.error = errno != 0 ? errno : EIO;
    }
    abandon_file_replacement(file);
    return false;
}

bool process_has_ended(std::string_view digits) {
    char* end = nullptr;
    std::string number(digits);
    long pid = std::strtol(number.c_str(), &end, 10);
    // kill takes 0 and negative numbers for process groups, so only a whole positive number gets
    // through.
    if (number.empty() || *end != '\0' || pid <= 0 || pid == ::getpid()) {
        return false;
    }
    // Signal 0 delivers nothing and only tests for the process. ESRCH alone means it is gone;
    // EPERM means it runs under another user, and its file must stay.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// "<prefix>kivo-PID-RANDOM" of a process that has ended.
bool is_abandoned(std::string_view entry, std::string_view prefix) {
    if (!entry.starts_with(prefix) || !entry.substr(prefix.size()).starts_with(kOwnMark)) {
        return false;
    }
    std::string_view rest = entry.substr(prefix.size() + kOwnMark.size());
    std::size_t dash = rest.find('-');
    // The first dash ends the process id, though RANDOM may hold dashes too. For "123-ABCDEFGHIJ"
    // the dash is at 3 and the size is 3 + 1 + 10 = 14, so 123 is looked up.
    return dash != std::string_view::npos && rest.size() == dash + 1 + kRandomLength &&
           process_has_ended(rest.substr(0, dash));
}

}  // namespace

FileReplacement::~FileReplacement() {
    abandon_file_replacement(*this);
}

std::string folder_of(const std::string& name) {
    std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/notes.txt" the part before the slash is empty, yet the folder is the root.
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string base_name_of(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool write_all_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write that returns 0 sets no errno, and callers rely on errno after false.
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void sync_folder_of(const std::string& name) {
    int fd = ::open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string temporary_prefix(const std::string& target) {
    std::string tail = std::string(kOwnMark) + std::to_string(::getpid()) + "-";
    std::string base = base_name_of(target);
    // The 2 counts the dots around the name. With the tail "kivo-1234-" (10 bytes) and a NAME_MAX
    // of 255, a base name of up to 233 bytes fits: 2 + 233 + 10 + 10 = 255.
    bool fits = 2 + base.size() + tail.size() + kRandomLength <= NAME_MAX;
    return (fits ? "." + base + "." : std::string(".")) + tail;
}

int create_unique_file(const std::string& folder, std::string_view prefix, std::string& name,
                       mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/" + std::string(prefix) + random_name_letters();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name already taken is worth another try; other errors would come back with a new
        // name as well. After 100 taken names errno is still EEXIST.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool begin_file_replacement(FileReplacement& file, const std::string& target,
                            mode_t new_file_mode) {
    // Lets one object serve several files in turn: an uncommitted earlier one is closed and
    // removed first.
    abandon_file_replacement(file);
    file.target = target;
    file.error = 0;
    file.replaces = false;
    struct stat old {};
    // lstat looks at the name itself, so a symbolic link does not count as an old file, and its
    // mode and owner are not taken over.
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        file.replaces = true;
        file.old_owner = old.st_uid;
        file.old_group = old.st_gid;
    }
    // A new target's mode is the one the kernel gives a new file, umask taken off; an old
    // one's is set while the file is still empty.
    errno = 0;
    file.fd = create_unique_file(folder_of(target), temporary_prefix(target), file.temporary,
                                 file.replaces ? 0600 : new_file_mode);
    if (file.fd < 0) {
        file.temporary.clear();
        return fail(file);
    }
    // fchmod ignores the umask, so the old mode arrives unchanged, set-id and sticky bits
    // included.
    return !file.replaces || set_file_replacement_mode(file, old.st_mode & 07777);
}

bool set_file_replacement_mode(FileReplacement& file, mode_t mode) {
    return file.fd >= 0 && (::fchmod(file.fd, mode) == 0 || fail(file));
}

bool commit_file_replacement(FileReplacement& file, CommitFlush flush) {
    if (file.fd < 0) {
        return false;
    }
    struct stat made {};
    const bool flushed = flush == CommitFlush::by_system || ::fsync(file.fd) == 0;
    if (!flushed || ::fstat(file.fd, &made) != 0) {
        return fail(file);
    }
    // Only root may give a file away; for anyone else the old owner is the user anyway. A
    // change of owner clears the set-id bits, so the mode is set again.
    if (file.replaces && (made.st_uid != file.old_owner || made.st_gid != file.old_group) &&
        ::fchown(file.fd, file.old_owner, file.old_group) == 0) {
        ::fchmod(file.fd, made.st_mode & 07777);
    }
    int fd = file.fd;
    // Cleared before the close, because fail would otherwise close the same descriptor number a
    // second time.
    file.fd = -1;
    if (::close(fd) != 0) {
        return fail(file);
    }
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        return fail(file);
    }
    // The temporary name no longer exists after the rename; clearing it keeps the destructor from
    // unlinking it.
    file.temporary.clear();
    if (flush == CommitFlush::to_disk) {
        sync_folder_of(file.target);
    }
    return true;
}

bool replace_file_with(const std::string& target, std::string_view bytes) {
    FileReplacement file;
    return begin_file_replacement(file, target) && write_all_bytes(file.fd, bytes) &&
           commit_file_replacement(file);
}

void abandon_file_replacement(FileReplacement& file) {
    // Both halves reset their field, so a repeated call, or the destructor after a commit, does
    // nothing.
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.temporary.empty()) {
        ::unlink(file.temporary.c_str());
        file.temporary.clear();
    }
}

void remove_abandoned_temporaries(const std::string& target) {
    std::string folder = folder_of(target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    std::string own = "." + base_name_of(target) + ".";
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        struct stat info {};
        // The bare "." prefix finds temporaries whose target name was too long to include. The
        // file must also belong to the effective user, and a link is judged by its own owner, not
        // its target's.
        if ((is_abandoned(name, own) || is_abandoned(name, ".")) &&
            ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_uid == ::geteuid()) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

bool is_foreign_link_in_shared_folder(const std::string& name) {
    struct stat link {
    }, folder{};
    return ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
           link.st_uid != ::geteuid() && ::stat(folder_of(name).c_str(), &folder) == 0 &&
           (folder.st_mode & S_ISVTX) != 0;
}

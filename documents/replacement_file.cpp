#include "documents/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/document_file.h"
#include "documents/file_io.h"

namespace {

std::string resolve_link(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return name;
    }
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

constexpr std::size_t kCounterRoom = 10;
constexpr std::string_view kOwnMark = "kivo-";
constexpr std::string_view kBackupMark = "kivo-backup";

bool fits_beside(const std::string& base, std::size_t extra) {
    return 2 + base.size() + extra <= NAME_MAX;
}

// The hidden names beside a file all begin so; a name too long for it gets the bare mark.
std::string hidden_prefix(const std::string& target, std::size_t extra) {
    std::string base = base_name_of(target);
    return fits_beside(base, extra) ? "." + base + "." : ".";
}

std::string temporary_stem(const std::string& target) {
    std::string tail = std::string(kOwnMark) + std::to_string(::getpid()) + "-";
    return folder_of(target) + "/" + hidden_prefix(target, tail.size() + kCounterRoom) + tail;
}

std::string backup_name(const std::string& target, ino_t inode) {
    std::string base = base_name_of(target);
    if (fits_beside(base, kBackupMark.size())) {
        return folder_of(target) + "/." + base + "." + std::string(kBackupMark);
    }
    return folder_of(target) + "/." + std::string(kBackupMark) + "-" + std::to_string(inode);
}

// Created with 0666 so that the user's umask applies, as for any new file.
int create_temporary_beside(const std::string& target, std::string& temporary) {
    static unsigned counter = 0;
    std::string stem = temporary_stem(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter++);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void keep_old_permissions(int fd, const std::string& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        return;
    }
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the owner or root may give a file away; the user's own ids are fine as well.
    }
}

// Copies from into to (both file-system names), replacing what to held, and flushes it.
bool copy_contents(const std::string& from, const std::string& to, int extra_flags) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | extra_flags, 0600);
    bool ok = out >= 0;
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
        ok = write_all_bytes(out, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0) {
        ok = ::close(out) == 0 && ok;
    }
    ::close(in);
    return ok;
}

bool begin_in_place(ReplacementFile& file, const struct stat& old) {
    file.in_place = true;
    file.backup = backup_name(file.target, old.st_ino);
    if (!copy_contents(file.target, file.backup, O_CREAT)) {
        ::unlink(file.backup.c_str());
        return false;
    }
    file.descriptor = ::open(file.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (file.descriptor < 0) {
        ::unlink(file.backup.c_str());
    }
    return file.descriptor >= 0;
}

bool process_has_ended(std::string_view digits) {
    char* end = nullptr;
    std::string number(digits);
    long pid = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || pid <= 0 || pid == ::getpid()) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// "<prefix>kivo-PID-N" of an editor that has ended, or this file's backup.
bool is_leftover(const std::string& entry, const std::string& prefix, const std::string& backup) {
    if (entry == base_name_of(backup)) {
        return true;
    }
    std::string own = prefix + std::string(kOwnMark);
    if (!entry.starts_with(own)) {
        return false;
    }
    std::string_view rest = std::string_view(entry).substr(own.size());
    std::size_t dash = rest.find('-');
    return dash != std::string_view::npos && process_has_ended(rest.substr(0, dash));
}

void remove_leftovers(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        return;
    }
    std::string backup = backup_name(target, info.st_ino);
    std::string prefix = "." + base_name_of(target) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_of(target), error)) {
        std::string name = entry.path().filename().string();
        if (is_leftover(name, prefix, backup) || is_leftover(name, ".", backup)) {
            ::unlink(entry.path().c_str());
        }
    }
}

// The editor streams in small chunks; a few large writes save most of the system calls.
constexpr std::size_t kWriteSize = 1 << 20;

void write_all(ReplacementFile& file, const char* bytes, std::size_t count) {
    if (!file.failed && !write_all_bytes(file.descriptor, std::string_view(bytes, count))) {
        file.failed = true;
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
    ok = ::close(file.descriptor) == 0 && ok;
    file.descriptor = -1;
    if (ok) {
        ::unlink(file.backup.c_str());
        return true;
    }
    // The backup goes only once the old contents are whole again.
    if (copy_contents(file.backup, file.target, 0)) {
        ::unlink(file.backup.c_str());
    }
    return false;
}

bool finish_by_rename(ReplacementFile& file) {
    keep_old_permissions(file.descriptor, file.target);
    bool ok = !file.failed && ::fsync(file.descriptor) == 0;
    ok = ::close(file.descriptor) == 0 && ok;
    file.descriptor = -1;
    if (ok && ::rename(file.temporary.c_str(), file.target.c_str()) == 0) {
        sync_folder_of(file.target);
        return true;
    }
    ::unlink(file.temporary.c_str());
    return false;
}

}  // namespace

bool begin_replacement(ReplacementFile& file, std::string_view path) {
    file = ReplacementFile{};
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return false;
    }
    file.target = resolve_link(system_path(path));
    struct stat old {};
    bool exists = ::stat(file.target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(file.target.c_str(), W_OK) != 0)) {
        return false;
    }
    if (exists && old.st_nlink > 1) {
        return begin_in_place(file, old);
    }
    file.descriptor = create_temporary_beside(file.target, file.temporary);
    return file.descriptor >= 0;
}

bool write_replacement_chunk(ReplacementFile& file, const char* bytes, std::size_t count) {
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
    if (ok) {
        remove_leftovers(file.target);
    }
    return ok;
}

void abandon_replacement(ReplacementFile& file) {
    if (file.descriptor < 0) {
        return;
    }
    ::close(file.descriptor);
    file.descriptor = -1;
    if (file.in_place) {
        if (file.written == 0 || copy_contents(file.backup, file.target, 0)) {
            ::unlink(file.backup.c_str());
        }
    } else {
        ::unlink(file.temporary.c_str());
    }
}

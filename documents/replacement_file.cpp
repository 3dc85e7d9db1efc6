#include "documents/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "documents/document_file.h"

namespace {

std::string resolve_link(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return name;
    }
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

std::string folder_of(const std::string& name) {
    std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string base_name_of(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The new file is named after the old one, unless that would not fit a folder entry.
std::string temporary_stem(const std::string& target) {
    std::string tail = "kivo-" + std::to_string(::getpid()) + "-";
    std::string base = base_name_of(target);
    constexpr std::size_t kCounterRoom = 10;
    if (2 + base.size() + tail.size() + kCounterRoom > NAME_MAX) {
        return folder_of(target) + "/." + tail;
    }
    return folder_of(target) + "/." + base + "." + tail;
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

void sync_folder(const std::string& target) {
    int fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The editor streams in small chunks; a few large writes save most of the system calls.
constexpr std::size_t kWriteSize = 1 << 20;

void write_all(ReplacementFile& file, const char* bytes, std::size_t count) {
    while (!file.failed && count > 0) {
        ssize_t n = ::write(file.descriptor, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            file.failed = true;
            break;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void write_pending(ReplacementFile& file) {
    write_all(file, file.pending.data(), file.pending.size());
    file.pending.clear();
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
    keep_old_permissions(file.descriptor, file.target);
    bool ok = !file.failed && ::fsync(file.descriptor) == 0;
    ok = ::close(file.descriptor) == 0 && ok;
    file.descriptor = -1;
    if (ok && ::rename(file.temporary.c_str(), file.target.c_str()) == 0) {
        sync_folder(file.target);
        return true;
    }
    ::unlink(file.temporary.c_str());
    return false;
}

void abandon_replacement(ReplacementFile& file) {
    if (file.descriptor >= 0) {
        ::close(file.descriptor);
        file.descriptor = -1;
        ::unlink(file.temporary.c_str());
    }
}

/*
 * Wraps the POSIX calls for a file's identity, XDG base folders and whole-file reads under a size
 * limit. Both public readers go through read_file_opened, which checks the file by its open
 * descriptor, so the file checked is the file read.
 */
#include "documents/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// An empty HOME counts as unset. The password database comes next, and the current folder is the
// last resort.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : ".";
}

}  // namespace

FileIdentity file_identity(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        return {};
    }
    // Joins seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005.
    auto nanoseconds = [](const timespec& at) {
        return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
    };
    return {true,
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::string xdg_base_folder(const char* variable, const char* below_home) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value)
                                               : home_folder() + "/" + below_home;
}

namespace {

bool read_file_opened(const std::string& name, int flags, bool own, std::uint64_t limit,
                      std::string& bytes) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the S_ISREG
    // check below can refuse it.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The size must be strictly below limit. The owner is compared only when own is set.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              (!own || info.st_uid == ::geteuid()) &&
              static_cast<std::uint64_t>(info.st_size) < limit;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A signal interrupted the read before any byte arrived, so it is tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ok = false;
                break;
            }
            // The file became shorter after fstat. If 100 bytes were expected and 60 came, the
            // result is those 60 and still a success.
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // Also runs after a read error, so bytes can hold the part read so far when false is
        // returned.
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool read_regular_file(const std::string& name, std::uint64_t limit, std::string& bytes) {
    return read_file_opened(name, 0, false, limit, bytes);
}

bool read_own_regular_file(const std::string& name, std::uint64_t limit, std::string& bytes) {
    return read_file_opened(name, O_NOFOLLOW, true, limit, bytes);
}

/*
 * Opens an output path in the way its kind allows, and finishes or drops it later. A regular file
 * or a new name goes through a FileReplacement and appears only at the commit; links, devices and
 * pipes are written directly. The replacing flag records which way was taken, and
 * commit_output_file and abandon_output_file follow it.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool failed(OutputFile& out) {
    out.error = errno != 0 ? errno : EIO;
    out.fd = -1;
    return false;
}

bool open_through_link(OutputFile& out, const std::string& path) {
    if (is_foreign_link_in_shared_folder(path)) {
        errno = EACCES;
        return failed(out);
    }
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat named {};
    // Opened without O_TRUNC, so the length is cut only once the descriptor is known to be a
    // regular file; a link may also lead to a device.
    if (out.fd >= 0 && ::fstat(out.fd, &named) == 0 && S_ISREG(named.st_mode) &&
        ::ftruncate(out.fd, 0) != 0) {
        ::close(out.fd);
        return failed(out);
    }
    return out.fd >= 0 || failed(out);
}

}  // namespace

bool open_output_file(OutputFile& out, const std::string& path) {
    errno = 0;
    out.error = 0;
    out.replacing = false;
    struct stat named {};
    bool exists = ::lstat(path.c_str(), &named) == 0;
    if (!exists && errno != ENOENT) {
        return failed(out);
    }
    if (exists && S_ISLNK(named.st_mode)) {
        return open_through_link(out, path);
    }
    if (exists && !S_ISREG(named.st_mode)) {
        out.fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        return out.fd >= 0 || failed(out);
    }
    // A rename needs write permission on the folder only, so without this check a read-only file
    // would be replaced.
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        return failed(out);
    }
    if (!begin_file_replacement(out.replacement, path)) {
        errno = out.replacement.error;
        return failed(out);
    }
    out.replacing = true;
    // A borrowed copy: the replacement owns the descriptor and closes it, which is why the commit
    // only resets this one.
    out.fd = out.replacement.fd;
    return true;
}

bool commit_output_file(OutputFile& out) {
    if (out.fd < 0) {
        return false;
    }
    if (out.replacing) {
        out.fd = -1;
        out.replacing = false;
        if (!commit_file_replacement(out.replacement, CommitFlush::by_system)) {
            errno = out.replacement.error;
            return failed(out);
        }
        return true;
    }
    int fd = out.fd;
    out.fd = -1;
    // Some file systems report a failed write only at close, so its result decides.
    return ::close(fd) == 0 || failed(out);
}

void abandon_output_file(OutputFile& out) {
    if (out.replacing) {
        abandon_file_replacement(out.replacement);
    } else if (out.fd >= 0) {
        ::close(out.fd);
    }
    out.fd = -1;
    out.replacing = false;
}

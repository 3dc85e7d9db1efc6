#include "engine/wav_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "samples are written as they lie");

namespace {

constexpr int max_link_hops = 40;

bool write_all(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = ::write(fd, p, bytes);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            if (done == 0) {
                errno = EIO;
            }
            return false;
        }
        p += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return true;
}

bool pwrite_all(int fd, const void* data, std::size_t bytes, std::int64_t at) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = ::pwrite(fd, p, bytes, at);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        p += done;
        at += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return true;
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when the folder holding path lies in /proc, whose entries (/dev/stdout leads to one)
// stand for open files and must be written in place.
bool in_proc(const std::string& path) {
    char folder[PATH_MAX];
    if (::realpath(parent_of(path).c_str(), folder) == nullptr) {
        return false;
    }
    return std::strncmp(folder, "/proc", 5) == 0 && (folder[5] == '/' || folder[5] == '\0');
}

// Follows the symbolic links of path to the name that a rename must replace. Sets direct when
// the way leads through /proc.
std::string follow_links(std::string path, bool& direct) {
    for (int hop = 0; hop < max_link_hops; ++hop) {
        if (in_proc(path)) {
            direct = true;
            return path;
        }
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) {
            return path;
        }
        target[length] = '\0';
        path = target[0] == '/' ? std::string(target) : parent_of(path) + "/" + target;
    }
    return path;
}

bool fail(WavStream& out) {
    if (out.error == 0 && !out.too_long) {
        out.error = errno != 0 ? errno : EIO;
    }
    abandon_wav_stream(out);
    return false;
}

// A fresh temporary name beside final_path, created so that no other file is touched. A
// name that leaves no room for the suffix gets a short one in the same folder.
int create_temporary(WavStream& out) {
    static std::atomic<unsigned> counter{0};
    bool short_name = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string base =
            short_name ? parent_of(out.final_path) + "/.kivo-wav" : out.final_path;
        out.temp_path =
            base + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(out.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno == ENAMETOOLONG && !short_name) {
            short_name = true;
        } else if (errno != EEXIST) {
            break;
        }
    }
    out.temp_path.clear();
    return -1;
}

bool open_output(WavStream& out, const std::string& path) {
    if (path == "-") {
        out.fd = STDOUT_FILENO;
        return true;
    }
    bool direct = false;
    const std::string resolved = follow_links(path, direct);
    struct stat status;
    const bool exists = ::stat(resolved.c_str(), &status) == 0;
    if (direct || (exists && !S_ISREG(status.st_mode))) {
        const bool regular = exists && S_ISREG(status.st_mode);
        out.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (regular ? O_TRUNC : 0));
        out.own_fd = out.fd >= 0;
        return out.fd >= 0;
    }
    // A file the user may not write is not replaced behind its back.
    if (exists && ::access(resolved.c_str(), W_OK) != 0) {
        return false;
    }
    out.final_path = resolved;
    out.fd = create_temporary(out);
    out.own_fd = out.fd >= 0;
    if (out.fd >= 0 && exists) {
        ::fchmod(out.fd, status.st_mode & 07777);  // the replaced file's permissions stay
    }
    return out.fd >= 0;
}

bool write_header_once(WavStream& out) {
    if (out.header_written) {
        return true;
    }
    WavHeader header = out.header;
    write_le32(header.bytes + wav_data_size_offset, wav_streaming_size);
    write_le32(header.bytes + wav_riff_size_offset, wav_streaming_size);
    if (!write_all(out.fd, header.bytes, wav_header_size)) {
        return fail(out);
    }
    out.header_written = true;
    return true;
}

}  // namespace

WavStream::~WavStream() {
    if (!finished) {
        abandon_wav_stream(*this);
    }
}

bool open_wav_stream(WavStream& out, const std::string& path, const WavHeader& format) {
    errno = 0;
    if (!open_output(out, path)) {
        return fail(out);
    }
    // Only a file or a disk keeps a header rewritten at the end (/dev/null seeks, and keeps
    // nothing); one opened for appending writes every piece at its end.
    struct stat status;
    const bool storage =
        ::fstat(out.fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
    const std::int64_t at = ::lseek(out.fd, 0, SEEK_CUR);
    const int flags = ::fcntl(out.fd, F_GETFL);
    out.seekable = storage && at >= 0 && flags >= 0 && (flags & O_APPEND) == 0;
    out.start = at >= 0 ? at : 0;
    out.header = format;
    return true;
}

void update_wav_format(WavStream& out, const WavHeader& format) {
    if (!out.header_written) {
        out.header = format;
    }
}

bool append_wav_samples(WavStream& out, const std::int16_t* samples, std::size_t count) {
    if (out.fd < 0 || !write_header_once(out)) {
        return false;
    }
    // Only a header that is rewritten at the end holds the sizes; a stream's says "unknown".
    const std::uint64_t room = out.seekable ? out.data_limit - out.data_bytes : UINT64_MAX;
    if (count > room / 2) {
        out.too_long = true;
        return fail(out);
    }
    if (!write_all(out.fd, samples, count * 2)) {
        return fail(out);
    }
    out.data_bytes += count * 2;
    return true;
}

bool finish_wav_stream(WavStream& out, const WavHeader& format) {
    if (out.fd < 0 || !write_header_once(out)) {
        return false;
    }
    if (out.seekable) {
        WavHeader header = format;
        set_wav_sizes(header, static_cast<std::uint32_t>(out.data_bytes));
        if (!pwrite_all(out.fd, header.bytes, wav_header_size, out.start)) {
            return fail(out);
        }
    }
    if (out.own_fd) {
        const int fd = out.fd;
        out.fd = -1;
        if (::close(fd) != 0) {
            return fail(out);
        }
    }
    out.fd = -1;
    if (!out.temp_path.empty()) {
        if (::rename(out.temp_path.c_str(), out.final_path.c_str()) != 0) {
            return fail(out);
        }
        out.temp_path.clear();
    }
    out.finished = true;
    return true;
}

void abandon_wav_stream(WavStream& out) {
    if (out.fd >= 0 && out.own_fd) {
        ::close(out.fd);
    }
    out.fd = -1;
    if (!out.temp_path.empty()) {
        ::unlink(out.temp_path.c_str());
        out.temp_path.clear();
    }
}

std::string wav_stream_error(const WavStream& out) {
    if (out.too_long) {
        return "the speech is longer than a WAV file holds (4 GiB of samples)";
    }
    return std::strerror(out.error != 0 ? out.error : EIO);
}

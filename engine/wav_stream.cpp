#include "engine/wav_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "samples are written as they lie");

namespace {

bool write_all(int fd, const void* data, std::size_t bytes) {
    return write_all_bytes(fd, std::string_view(static_cast<const char*>(data), bytes));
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

bool fail(WavStream& out) {
    if (out.error == 0 && !out.too_long) {
        out.error = errno != 0 ? errno : EIO;
    }
    abandon_wav_stream(out);
    return false;
}

bool open_output(WavStream& out, const std::string& path) {
    if (path == "-") {
        out.fd = STDOUT_FILENO;
        return true;
    }
    if (!open_output_file(out.output, path)) {
        errno = out.output.error;
        return false;
    }
    out.fd = out.output.fd;
    out.own_fd = true;
    return true;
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
    out.fd = -1;
    if (out.own_fd && !commit_output_file(out.output)) {
        errno = out.output.error;
        return fail(out);
    }
    out.finished = true;
    return true;
}

void abandon_wav_stream(WavStream& out) {
    if (out.own_fd) {
        abandon_output_file(out.output);
    }
    out.fd = -1;
}

std::string wav_stream_error(const WavStream& out) {
    if (out.too_long) {
        return "the speech is longer than a WAV file holds (4 GiB of samples)";
    }
    return std::strerror(out.error != 0 ? out.error : EIO);
}

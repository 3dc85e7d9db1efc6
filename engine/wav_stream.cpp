#include "engine/wav_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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
    out.regular = out.seekable && S_ISREG(status.st_mode);
    out.start = at >= 0 ? at : 0;
    out.header = format;
    return true;
}

void update_wav_format(WavStream& out, const WavHeader& format) {
    if (!out.header_written) {
        out.header = format;
    }
}

namespace {

// ext4 finds a block for each page of a write as it takes the page: a quarter of the time a
// page's speech takes to write. Reserved beforehand for the whole write, the blocks are found
// in one go. The write itself reports what this cannot do (a full disk, a file system without
// it).
void reserve_blocks(const WavStream& out, std::size_t bytes) {
    if (out.regular) {
        const auto at = out.start + static_cast<std::int64_t>(wav_header_size + out.data_bytes);
        ::fallocate(out.fd, FALLOC_FL_KEEP_SIZE, at, static_cast<std::int64_t>(bytes));
    }
}

// A write that failed after its reservation leaves blocks past the file's end; in a file of
// ours they go with the file, in the caller's own file a truncation to its size gives them
// back.
void release_reserved_blocks(const WavStream& out) {
    const int failure = errno;  // what the caller hears of, whatever the truncation does
    struct stat status;
    if (out.regular && !out.own_fd && ::fstat(out.fd, &status) == 0) {
        [[maybe_unused]] const int truncated = ::ftruncate(out.fd, status.st_size);
    }
    errno = failure;
}

}  // namespace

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
    reserve_blocks(out, count * 2);
    if (!write_all(out.fd, samples, count * 2)) {
        release_reserved_blocks(out);
        return fail(out);
    }
    out.data_bytes += count * 2;
    return true;
}

namespace {

void put_le64(std::uint8_t* at, std::uint64_t value) {
    write_le32(at, static_cast<std::uint32_t>(value));
    write_le32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

// Moves the data up by the header's growth, last block first, and writes the RF64 header.
bool finish_as_rf64(WavStream& out, const WavHeader& format) {
    constexpr std::size_t growth = rf64_header_size - wav_header_size;
    // The output is open for writing only; the same file opened again reads it back.
    const std::string self = "/proc/self/fd/" + std::to_string(out.fd);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) {
        return false;
    }
    std::vector<char> block(4u << 20);
    std::uint64_t left = out.data_bytes;
    bool moved = true;
    while (moved && left > 0) {
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        left -= length;
        const std::int64_t from = out.start + static_cast<std::int64_t>(wav_header_size + left);
        moved = ::pread(reader, block.data(), length, from) == static_cast<ssize_t>(length) &&
                pwrite_all(out.fd, block.data(), length, from + static_cast<std::int64_t>(growth));
    }
    ::close(reader);
    if (!moved) {
        return false;
    }
    std::uint8_t header[rf64_header_size];
    std::memcpy(header, "RF64\xFF\xFF\xFF\xFFWAVEds64", 16);
    write_le32(header + 16, 28);
    put_le64(header + 20, rf64_header_size - 8 + out.data_bytes);
    put_le64(header + 28, out.data_bytes);
    const std::uint32_t frame_bytes = read_le16(format.bytes + 32);
    put_le64(header + 36, out.data_bytes / (frame_bytes > 0 ? frame_bytes : 2));
    write_le32(header + 44, 0);                       // no table of further sizes
    std::memcpy(header + 48, format.bytes + 12, 24);  // the "fmt " chunk as it is
    std::memcpy(header + 72, "data\xFF\xFF\xFF\xFF", 8);
    return pwrite_all(out.fd, header, sizeof header, out.start);
}

}  // namespace

bool finish_wav_stream(WavStream& out, const WavHeader& format) {
    if (out.fd < 0 || !write_header_once(out)) {
        return false;
    }
    if (out.seekable && out.data_bytes > out.riff_limit) {
        if (!finish_as_rf64(out, format)) {
            return fail(out);
        }
    } else if (out.seekable) {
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
        return "the speech is longer than the output holds";
    }
    return std::strerror(out.error != 0 ? out.error : EIO);
}

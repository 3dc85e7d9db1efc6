#include "engine/voice_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

VoiceFile open_voice_fd(const char* path, std::uint64_t size_limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > size_limit) {
        ::close(fd);
        return {};
    }
    // A regular file's reads never wait, so O_NONBLOCK may stay: a voice opens hundreds.
    return {fd, static_cast<std::uint64_t>(status.st_size)};
}

std::size_t read_fully(int fd, void* buffer, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t got = ::read(fd, static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::FILE* open_voice_file(const char* path, std::uint64_t size_limit) {
    const VoiceFile file = open_voice_fd(path, size_limit);
    if (file.fd < 0) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(file.fd, "rb");
    if (!stream) {
        ::close(file.fd);
    }
    return stream;
}

#include "engine/voice_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, static_cast<std::uint64_t>(status.st_size)};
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

/*
 * Keeps input in an anonymous memory file, reached by descriptor or by path.
 */
#include "fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

InputFile open_input_file(const std::uint8_t* data, std::size_t size) {
    InputFile file;
    file.fd = memfd_create("kivo-fuzz", 0);
    if (file.fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so it goes on from where it stopped.
    while (done < size) {
        const ssize_t written = write(file.fd, data + done, size - done);
        if (written <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(written);
    }
    // The path works only while the descriptor is open, so close after the reader is done.
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}

void close_input_file(InputFile& file) {
    if (file.fd >= 0) {
        close(file.fd);
    }
    file.fd = -1;
}

std::string read_input_file(const InputFile& file) {
    std::string bytes;
    char block[65536];
    off_t offset = 0;
    for (;;) {
        // Reads at its own offset, wherever earlier writes left the file's position.
        const ssize_t got = pread(file.fd, block, sizeof block, offset);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(block, static_cast<std::size_t>(got));
        offset += got;
    }
}

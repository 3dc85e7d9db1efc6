#pragma once
// Readers that take a path get the fuzz input through an anonymous in-memory file, so a run
// touches no disk and leaves nothing behind.

#include <cstddef>
#include <cstdint>
#include <string>

struct InputFile {
    int fd = -1;
    std::string path;  // "/proc/self/fd/N", a regular file holding the input's bytes
};

InputFile open_input_file(const std::uint8_t* data, std::size_t size);
void close_input_file(InputFile& file);

// The bytes written to a fresh in-memory file, read back whole; for checking writers.
std::string read_input_file(const InputFile& file);

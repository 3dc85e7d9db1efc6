#pragma once
// Opening the files a voice names. Voice data may name anything, so a name that is not a
// regular file (a FIFO, a device, a directory) or that is larger than its kind of file can
// sensibly be is refused at once, without blocking, as if it were missing.

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::uint64_t voice_table_size_limit = 16u << 20;     // configuration, lists
inline constexpr std::uint64_t voice_sound_size_limit = 64u << 20;     // one sound's WAV file
inline constexpr std::uint64_t voice_package_size_limit = 512u << 20;  // the package file

struct VoiceFile {
    int fd = -1;             // open for reading, or -1 when refused or missing
    std::uint64_t size = 0;  // the file's size in bytes
};

VoiceFile open_voice_fd(const char* path, std::uint64_t size_limit);

// Reads up to bytes bytes, going on after short reads; returns how many arrived.
std::size_t read_fully(int fd, void* buffer, std::size_t bytes);

// The same as a stdio stream for reading, or null.
std::FILE* open_voice_file(const char* path, std::uint64_t size_limit);

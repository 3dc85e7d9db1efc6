#pragma once
// Names from the voice data ("wavhdr.wav", the tables, the WAV files, the package, the output
// WAV file) resolved against the voice folder: an absolute name stays as it is, a
// relative one is taken inside the folder, and an empty folder means the current directory.
// The working directory stays the user's.

#include <cstddef>

inline constexpr std::size_t voice_folder_size = 1024;
inline constexpr int path_size = 100;  // a name the configuration gives

// A resolved name in a fixed buffer: sounds are read during a render, which allocates nothing.
// A name that would not fit comes out empty, which no file matches.
struct VoicePath {
    char text[voice_folder_size + 512];
    const char* c_str() const { return text; }
};

VoicePath voice_path(const char* folder, const char* name);

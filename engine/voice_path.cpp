/*
 * Joins folder and name into a fixed buffer, measuring the whole result before it copies a byte.
 */
#include "engine/voice_path.h"

#include <cstring>

VoicePath voice_path(const char* folder, const char* name) {
    VoicePath path{};
    if (name == nullptr) {
        return path;
    }
    std::size_t folder_length = name[0] == '/' ? 0 : std::strlen(folder);
    std::size_t name_length = std::strlen(name);
    bool separator = folder_length > 0 && folder[folder_length - 1] != '/';
    // The >= keeps a byte for the terminator: of the 1,536 bytes, 1,535 characters fit, one more
    // gives the empty path.
    if (folder_length + (separator ? 1 : 0) + name_length >= sizeof path.text) {
        return path;
    }
    char* at = path.text;
    std::memcpy(at, folder, folder_length);
    at += folder_length;
    if (separator) {
        *at++ = '/';
    }
    std::memcpy(at, name, name_length + 1);
    return path;
}

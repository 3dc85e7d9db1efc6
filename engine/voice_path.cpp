#include "engine/voice_path.h"

#include <cstring>

#include "engine/speech_engine.h"

VoicePath voice_path(const SpeechEngine& engine, const char* name) {
    VoicePath path{};
    if (name == nullptr) {
        return path;
    }
    std::size_t folder_length = name[0] == '/' ? 0 : std::strlen(engine.voice_folder);
    std::size_t name_length = std::strlen(name);
    bool separator = folder_length > 0 && engine.voice_folder[folder_length - 1] != '/';
    if (folder_length + (separator ? 1 : 0) + name_length >= sizeof path.text) {
        return path;
    }
    char* at = path.text;
    std::memcpy(at, engine.voice_folder, folder_length);
    at += folder_length;
    if (separator) {
        *at++ = '/';
    }
    std::memcpy(at, name, name_length + 1);
    return path;
}

bool set_voice_folder(SpeechEngine& engine, const char* folder) {
    std::size_t length = folder == nullptr ? 0 : std::strlen(folder);
    if (length >= voice_folder_size) {
        return false;
    }
    std::memcpy(engine.voice_folder, folder == nullptr ? "" : folder, length);
    engine.voice_folder[length] = '\0';
    return true;
}

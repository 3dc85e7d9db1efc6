#pragma once
// The module's configuration file (kivo.conf), in speech-dispatcher's style: one option a
// line, its arguments plain or in double quotes, '#' starting a comment.
//
//   KivoVoiceFolder "/path/to/folder"                   the default voice "kivo" (bg); by
//                                                       default the bundled voice
//   KivoAddVoice "name" "/path/to/folder"               another voice, also Bulgarian
//   KivoAudioOutput "server"                            "server" or "alsa"
//   KivoAlsaDevice "default"                            ALSA device when "alsa"

#include <filesystem>
#include <string>
#include <vector>

struct ModuleVoice {
    std::string name;
    std::filesystem::path folder;  // empty: the bundled voice
};

enum class AudioChoice { server, alsa };

struct ModuleConfig {
    std::vector<ModuleVoice> voices{{"kivo", {}}};  // the first is the default voice
    AudioChoice audio = AudioChoice::server;
    std::string alsa_device = "default";
};

inline constexpr const char* default_voice_language = "bg";

// Reads the file at path over the defaults. Relative folders are taken from the file's own
// folder. A line that is not understood is named in warnings and skipped; a missing file
// leaves the defaults (and a warning).
ModuleConfig read_module_config(const std::filesystem::path& path,
                                std::vector<std::string>& warnings);

#pragma once
// Finding the voice folder. Every relative name of a voice ("osnova_kivo.txt", its tables,
// "wavhdr.wav", the WAV files) resolves in the current directory, so both programs change
// into the voice folder before the engine reads anything.

#include <filesystem>
#include <optional>
#include <vector>

inline constexpr const char* voice_config_name = "osnova_kivo.txt";

// Changes into explicit_dir when it is given; otherwise stays in the current directory when
// it holds the voice configuration, else changes into the first bundled voice folder that
// holds one. Returns the folder entered, or nothing when no folder could be entered.
std::optional<std::filesystem::path> enter_voice_folder(
    const std::filesystem::path& explicit_dir = {});

// The same search over the given bundled folders.
std::optional<std::filesystem::path> enter_voice_folder(
    const std::filesystem::path& explicit_dir, const std::vector<std::filesystem::path>& bundled);

// The bundled voice folders in the order they are tried: the build tree's voice first when
// the running program lives in the build tree, else the installed voice first.
std::vector<std::filesystem::path> bundled_voice_folders();

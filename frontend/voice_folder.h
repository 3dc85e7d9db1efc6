#pragma once
// Finding the voice folder. The programs never change their working directory: the engine
// resolves every relative name of the voice against the folder found here (voice_path.h).

#include <filesystem>
#include <optional>
#include <vector>

inline constexpr const char* voice_config_name = "osnova_kivo.txt";

// explicit_dir when it is given and is a folder; otherwise the current directory when it holds
// the voice configuration, else the first of bundled that holds one. Nothing when none fits.
// The folder comes back absolute.
std::optional<std::filesystem::path> find_voice_folder(
    const std::filesystem::path& explicit_dir = {});
std::optional<std::filesystem::path> find_voice_folder(
    const std::filesystem::path& explicit_dir, const std::vector<std::filesystem::path>& bundled);

// The bundled voice folders in the order they are tried: the build tree's voice first when
// the running program lives in the build tree, else the installed voice, found beside the
// program as ../share/kivo/voices/default, so a staged or moved installation finds its own.
std::vector<std::filesystem::path> bundled_voice_folders();

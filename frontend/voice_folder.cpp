/*
 * Settles which folder the voice is read from, ranking the bundled candidates by where the running
 * program lies. File system errors are taken as error codes, not exceptions, and count as a
 * candidate that does not fit.
 */
#include "frontend/voice_folder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

bool holds_voice(const fs::path& dir) {
    std::error_code error;
    return fs::is_regular_file(dir / voice_config_name, error);
}

std::optional<fs::path> absolute_folder(const fs::path& dir) {
    std::error_code error;
    fs::path absolute = fs::absolute(dir, error);
    if (error || !fs::is_directory(absolute, error)) {
        return std::nullopt;
    }
    // Works on the path's text alone: "/a/b/../c" becomes "/a/c", with symbolic links left
    // unresolved.
    return absolute.lexically_normal();
}

fs::path running_program_folder() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

}  // namespace

std::vector<fs::path> bundled_voice_folders() {
    const fs::path program_folder = running_program_folder();
    const fs::path build_tree_voice = KIVO_SOURCE_VOICE_DIR;
    const fs::path installed_voice =
        (program_folder / ".." / KIVO_VOICE_INSTALL_DIR).lexically_normal();
    std::error_code error;
    // Compares the folders on disk rather than their spelling. An error, such as a build folder
    // that no longer exists, gives false and so puts the installed voice first.
    if (fs::equivalent(program_folder, fs::path(KIVO_BUILD_BIN_DIR), error)) {
        return {build_tree_voice, installed_voice};
    }
    return {installed_voice, build_tree_voice};
}

std::optional<fs::path> find_voice_folder(const fs::path& explicit_dir,
                                          const std::vector<fs::path>& bundled) {
    // An explicit folder is final: when it is not a directory nothing else is tried, and whether
    // it holds the configuration is not checked here.
    if (!explicit_dir.empty()) {
        return absolute_folder(explicit_dir);
    }
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (!error && holds_voice(here)) {
        return here;
    }
    for (const fs::path& dir : bundled) {
        if (holds_voice(dir)) {
            return absolute_folder(dir);
        }
    }
    return std::nullopt;
}

std::optional<fs::path> find_voice_folder(const fs::path& explicit_dir) {
    return find_voice_folder(explicit_dir, bundled_voice_folders());
}

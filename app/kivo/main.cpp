#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/kivo/command_line.h"
#include "documents/recovery_session.h"
#include "engine/speech_engine.h"
#include "frontend/speaking_thread.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/device_sound_output.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/memory_file.h"
#include "shell/startup.h"

namespace {

constexpr int exit_usage = 2;

std::vector<std::string> arguments_of(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// The last file named, like the last of several dropped files, as a Windows-1251 path from the
// folder the editor was started in, which it never leaves; remembered that way, it also means
// the same file at the next start from elsewhere.
std::string start_file_of(const KivoOptions& options) {
    if (options.files.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(options.files.back(), error);
    return utf8_to_cp1251((error ? options.files.back() : file.lexically_normal().string()));
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before the toolkit starts, so they need no display; the
    // toolkit's own options (-platform and the like) are understood only once it has started.
    std::string error;
    std::optional<KivoOptions> options = parse_kivo_options(arguments_of(argc, argv), error);
    if (options && (options->help || options->version)) {
        std::cout << (options->help ? kivo_usage : "kivo " KIVO_VERSION "\n");
        return 0;
    }
    start_platform(argc, argv);
    options = parse_kivo_options(arguments_of(argc, argv), error);
    if (!options) {
        std::cerr << "kivo: " << error << "\n" << kivo_usage;
        return exit_usage;
    }
    DeviceSoundOutput sound_output;
    // The voice loaders' progress lines go to standard output only when asked for.
    std::unique_ptr<SpeechEngine> engine = make_editor_engine(options->trace ? stdout : nullptr);
    engine->sound_output = &sound_output;
    EditorState editor;
    editor.memory_file = memory_file_path();
    editor.recovery_folder = default_recovery_folder();
    editor.engine = engine.get();
    editor.start_file = start_file_of(*options);
    const int exit_code = run_editor(editor);
    if (speaking_thread_exists(editor.speaking)) {
        // The text and the recovery are written; the speaking thread, still held up in the
        // sound device, uses the engine and the output, so nothing may be torn down under it.
        std::fflush(nullptr);
        std::_Exit(exit_code);
    }
    return exit_code;
}

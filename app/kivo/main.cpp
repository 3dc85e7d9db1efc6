#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/kivo/command_line.h"
#include "documents/recovery_session.h"
#include "engine/speech_engine.h"
#include "platform/application.h"
#include "shell/editor_state.h"
#include "shell/memory_file.h"
#include "shell/startup.h"

namespace {

constexpr int exit_usage = 2;

std::vector<std::string> arguments_of(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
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
    // The voice loaders' progress lines go to standard output only when asked for.
    if (options->trace) {
        speech_engine.trace = stdout;
        load_wav_header(speech_engine, "wavhdr.wav");  // the line the quiet construction held back
    }
    EditorState editor;
    editor.memory_file = memory_file_path();
    editor.recovery_folder = default_recovery_folder();
    editor.engine = &speech_engine;
    return run_editor(editor);
}

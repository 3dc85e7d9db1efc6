#include <algorithm>
#include <cstdio>
#include <string_view>

#include "documents/recovery_session.h"
#include "engine/speech_engine.h"
#include "platform/application.h"
#include "shell/memory_file.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    // The voice loaders' progress lines go to standard output only when asked for.
    if (std::find(argv + 1, argv + argc, std::string_view("--trace")) != argv + argc) {
        speech_engine.trace = stdout;
        load_wav_header(speech_engine, "wavhdr.wav");  // the line the quiet construction held back
    }
    start_platform(argc, argv);
    return run_editor(memory_file_path(), default_recovery_folder());
}

// The voice configuration: 35 tokens of settings, table names and output settings.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/voice_config.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

namespace {

void require_terminated(const char* field, std::size_t size) {
    if (strnlen(field, size) >= size) {
        std::abort();
    }
}

// The configuration's package step may write a package under a name it gives: relative names
// land in a scratch folder, and inputs naming any other folder are not run.
SpeechEngine& scratch_engine() {
    static SpeechEngine& engine = []() -> SpeechEngine& {
        char folder[] = "/tmp/kivo-fuzz-config-XXXXXX";
        if (!mkdtemp(folder) || !set_voice_folder(fuzz_engine(), folder)) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(fuzz_engine().voice_folder); });
        return fuzz_engine();
    }();
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (std::memchr(data, '/', size)) {
        return 0;
    }
    SpeechEngine& engine = scratch_engine();
    InputFile input = open_input_file(data, size);
    TokenText file;
    if (read_token_text(input.path.c_str(), voice_table_size_limit, file) &&
        read_voice_settings(engine, file)) {
        read_output_settings(engine, file);
    }
    close_input_file(input);

    for (const char* path :
         {engine.text.expansion_path, engine.text.letter_rule_path, engine.text.space_rule_path,
          engine.sound.sound_list_path, engine.text.units_path, engine.text.pair_rule_path,
          engine.text.abbreviation_path, engine.sound.package_path,
          engine.sound.package_out_path}) {
        require_terminated(path, path_size);
    }
    require_terminated(engine.settings.output_path, output_path_size);
    return 0;
}

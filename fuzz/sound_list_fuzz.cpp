// The sound list: rows of index, file name, kind and, for tonal sounds, count and step.

#include <cstdlib>
#include <cstring>

#include "engine/sound_table.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = fuzz_engine();
    InputFile input = open_input_file(data, size);
    load_sound_list(engine, input.path.c_str());
    close_input_file(input);

    for (const SoundEntry& row : engine.sound.sound_table) {
        if (strnlen(row.file_name, sound_file_name_size) >= sound_file_name_size ||
            row.kind > sound_kind_t) {
            std::abort();
        }
    }
    return 0;
}

// The package file: a directory image, a sample count and the samples. A package that is
// read must be written back at exactly its claimed size.

#include <cstdlib>

#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = fuzz_engine();
    engine.sound.load_package = 1;
    InputFile input = open_input_file(data, size);
    const bool read = read_package(engine, input.path.c_str());
    close_input_file(input);
    if (!read) {
        return 0;
    }

    std::int16_t dst[512];
    for (int i = 0; i < engine.sound.package.entry_count && i < package_entries; ++i) {
        if (copy_packaged_sound(engine, i, dst, 512) > 512) {
            std::abort();
        }
    }
    InputFile output = open_input_file(nullptr, 0);
    if (write_package(engine, output.path.c_str())) {
        const std::size_t expected =
            package_file::samples + static_cast<std::size_t>(engine.sound.package.top) * 2;
        if (read_input_file(output).size() != expected) {
            std::abort();
        }
    }
    close_input_file(output);
    return 0;
}

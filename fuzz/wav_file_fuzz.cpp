// A sound's WAV file, fetched into a destination smaller than what the file may claim.

#include <cstdlib>
#include <memory>

#include "engine/sound_table.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = fuzz_engine();
    engine.sound.build_package_on = 0;
    engine.sound.load_package = 0;
    // The size test comes first, so an empty input never has its first byte read.
    engine.settings.timbre_on = size > 0 && (data[0] & 1);
    // Gives 0.5 to 2.0 in steps of 0.25: a size of 10 leaves 3, hence 1.25.
    engine.settings.timbre_factor = 0.5f + static_cast<float>(size % 7) * 0.25f;
    if (!engine.buffers.work_buffers[0]) {
        allocate_buffers(engine);
    }

    constexpr std::uint32_t room = 4096;
    // At most 63, so the unsigned room - index below cannot wrap. A size of 130 gives index 2 and
    // a limit of 4094.
    const std::uint32_t index = static_cast<std::uint32_t>(size % 64);
    auto dst = std::make_unique<std::int16_t[]>(room);
    InputFile input = open_input_file(data, size);
    const std::uint32_t got = fetch_segment(engine, input.path.c_str(), index, dst.get(), room);
    close_input_file(input);

    if (got > room - index) {
        std::abort();
    }
    return 0;
}

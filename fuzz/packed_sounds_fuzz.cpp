// The packed sounds file: its records index only its own bytes, and a package built from it
// for the small voice's sound list keeps every entry inside its store.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/packed_sounds.h"
#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "engine/voice_path.h"
#include "fuzz_input.h"
#include "small_voice.h"

namespace {

void require_inside(std::string_view part, const char* start, std::size_t size) {
    if (part.size() > 0 && (part.data() < start || part.data() + part.size() > start + size)) {
        std::abort();
    }
}

// Every record's name lies among the names kept, its bytes in the file as read.
void require_records_inside(const PackedSounds& packed, std::size_t size) {
    std::size_t names = 0;
    for (const PackedSound& sound : packed.sounds) {
        names += sound.name.size();
    }
    for (const PackedSound& sound : packed.sounds) {
        require_inside(sound.name, packed.names.get(), names);
        require_inside(sound.bytes, packed.file, size);
        const PackedSound* found = find_packed_sound(packed, sound.name);
        if (found == nullptr || found->name != sound.name) {
            std::abort();
        }
    }
}

// The small voice's sounds by names relative to its folder, as the packed file names them.
const char* relative_sound_list() {
    static const std::string path = [] {
        std::string list = voice_path(small_voice_folder(), "packed_list.txt").c_str();
        std::FILE* file = std::fopen(list.c_str(), "wb");
        if (file == nullptr || std::fputs("0 a.wav N 1 b.wav N 2 v.wav T 3 0.1 -1\n", file) < 0) {
            std::abort();
        }
        std::fclose(file);
        return list;
    }();
    return path.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    InputFile input = open_input_file(data, size);
    PackedSounds packed;
    if (read_packed_sounds(input.path.c_str(), packed)) {
        require_records_inside(packed, size);
    }
    // Into a room that holds the file, then into one a byte too small for it.
    for (std::size_t room_size : {size, size > 0 ? size - 1 : 0}) {
        std::string room(room_size, '\0');
        if (read_packed_sounds(input.path.c_str(), packed, room.data(), room.size())) {
            if ((packed.file == room.data()) != (room_size == size)) {
                std::abort();
            }
            require_records_inside(packed, size);
        } else if (room.find_first_not_of('\0') != std::string::npos) {
            std::abort();  // a file refused leaves the room as it was lent
        }
    }
    std::strcpy(engine.sound.packed_sounds_path, input.path.c_str());
    build_package(engine, relative_sound_list());
    close_input_file(input);

    const SoundPackage& package = engine.sound.package;
    std::int16_t dst[512];
    for (int i = 0; i < package.entry_count && i < engine.sound.package_entry_limit; ++i) {
        if (package.starts[i] + static_cast<std::uint64_t>(package.lengths[i]) >
                static_cast<std::uint64_t>(engine.sound.package_store_size) ||
            copy_packaged_sound(engine, i, dst, 512) > 512) {
            std::abort();
        }
    }
    // The shared voice goes on reading its WAV files, as it was loaded.
    engine.sound.packed_sounds_path[0] = '\0';
    engine.sound.package_ready = 0;
    return 0;
}

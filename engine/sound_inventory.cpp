#include "engine/sound_inventory.h"

#include <algorithm>
#include <cstring>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"

namespace {

constexpr int inventory_token = 39;

// The 39th token, or "" when the configuration ends before it or holds "-" there.
void inventory_name(std::FILE* configuration, char* name) {
    name[0] = '\0';
    for (int token = 1; token <= inventory_token; ++token) {
        if (read_token(configuration, name, path_size) == 0) {
            name[0] = '\0';
            return;
        }
    }
    if (std::strcmp(name, "-") == 0) {
        name[0] = '\0';
    }
}

// The N of the file's first record "sounds 1 N"; 0 when the file holds none.
std::int32_t inventory_sounds(const char* path) {
    std::FILE* file = open_voice_file(path, voice_table_size_limit);
    if (file == nullptr) {
        return 0;
    }
    char key[16];
    std::int32_t count = 0;
    std::int32_t sounds = 0;
    const bool read = read_token(file, key, sizeof key) > 0 && std::strcmp(key, "sounds") == 0 &&
                      read_int_token(file, count) && count == 1 && read_int_token(file, sounds);
    std::fclose(file);
    return read ? sounds : 0;
}

}  // namespace

void read_inventory(SpeechEngine& engine, std::FILE* configuration) {
    inventory_name(configuration, engine.text.inventory_path);
    std::rewind(configuration);
    const std::int32_t sounds =
        engine.text.inventory_path[0] == '\0'
            ? 0
            : inventory_sounds(voice_path(engine.voice_folder, engine.text.inventory_path).c_str());
    const bool large = sounds > sound_table_size;
    engine.sound.sound_rows = large ? std::min(sounds, large_sound_table_size) : sound_table_size;
    engine.sound.package_entry_limit = large ? large_package_entries : package_entries;
    engine.sound.package_store_limit = large ? large_package_capacity : package_capacity;
    engine.text.unit_limit = large ? large_unit_capacity : unit_capacity;
}

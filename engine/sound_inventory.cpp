/*
 * Fixes the sizes a voice is loaded with, before its sounds are read. The configuration yields the
 * name of an inventory file, and that file yields a sound count and the name of a packed sounds
 * file. The count then picks between two sets of limits, which are stored in the engine together.
 * Both texts are handed back rewound, so later readers start from their first token.
 */
#include "engine/sound_inventory.h"

#include <algorithm>
#include <cstring>

#include "engine/voice_file.h"
#include "engine/voice_path.h"

namespace {

constexpr int inventory_token = 39;

// The 39th token, or "" when the configuration ends before it or holds "-" there.
void inventory_name(TokenText& configuration, char* name) {
    name[0] = '\0';
    // Each read overwrites name, so the 38 earlier tokens are discarded and only the last one read
    // is left.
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
std::int32_t inventory_sounds(TokenText& inventory) {
    char key[16];
    std::int32_t count = 0;
    std::int32_t sounds = 0;
    // The chain stops at the first mismatch: "sounds 1 250" gives 250, while "sounds 2 250 3"
    // gives 0 because its count is not 1.
    const bool read = read_token(inventory, key, sizeof key) > 0 &&
                      std::strcmp(key, "sounds") == 0 && read_int_token(inventory, count) &&
                      count == 1 && read_int_token(inventory, sounds);
    return read ? sounds : 0;
}

// The word of the first record "packed 1 NAME"; "" when there is none or its name is longer
// than a voice's names may be.
void packed_sounds_name(TokenText& inventory, char* name) {
    name[0] = '\0';
    std::int32_t count = 0;
    for (std::string_view key; !(key = next_token(inventory)).empty() &&
                               read_int_token(inventory, count) && count >= 0;) {
        if (key == "packed" && count == 1) {
            if (read_token(inventory, name, path_size) >= path_size) {
                name[0] = '\0';
            }
            return;
        }
        // Steps over the words of a record that is not wanted, so that the next token read is a
        // key again.
        for (std::int32_t k = 0; k < count && !next_token(inventory).empty(); ++k) {
        }
    }
}

}  // namespace

bool read_inventory(SpeechEngine& engine, TokenText& configuration, TokenText& inventory) {
    inventory_name(configuration, engine.text.inventory_path);
    configuration.rewind();
    inventory = TokenText{};
    engine.sound.packed_sounds_path[0] = '\0';
    std::int32_t sounds = 0;
    const bool opened =
        engine.text.inventory_path[0] == '\0' ||
        read_token_text(voice_path(engine.voice_folder, engine.text.inventory_path).c_str(),
                        voice_table_size_limit, inventory);
    if (engine.text.inventory_path[0] != '\0' && opened) {
        sounds = inventory_sounds(inventory);
        inventory.rewind();
        packed_sounds_name(inventory, engine.sound.packed_sounds_path);
        inventory.rewind();
    }
    // A count of exactly sound_table_size still keeps the original sizes. Above it only the rows
    // follow the count, up to large_sound_table_size; the other three limits switch to their large
    // values whatever the count is.
    const bool large = sounds > sound_table_size;
    engine.sound.sound_rows = large ? std::min(sounds, large_sound_table_size) : sound_table_size;
    engine.sound.package_entry_limit = large ? large_package_entries : package_entries;
    engine.sound.package_store_limit = large ? large_package_capacity : package_capacity;
    engine.text.unit_limit = large ? large_unit_capacity : unit_capacity;
    return opened;
}

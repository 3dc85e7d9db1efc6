#pragma once
// The packed sounds file: the WAV files of a voice's sound list, byte for byte, in one file,
// so that a load reads one file instead of hundreds. A voice switches it on with the record
// "packed 1 NAME" of its inventory file (sound_inventory.h); the voice builder writes it
// beside the WAV files it packs. The package is then built from it exactly as from the
// files themselves; a sound it lacks is read from its WAV file.
//
// The file: the line "KIVO packed sounds 1\n", then one record per sound: the name's length
// and the bytes' count (32 bits each, little-endian), the name as the sound list writes it,
// the WAV file's bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view packed_sounds_magic = "KIVO packed sounds 1\n";

struct PackedSound {
    std::string_view name;
    std::string_view bytes;  // the WAV file as it was packed
};

// The records' bytes lie in the file as read: in bytes, or in the room the caller lent, where
// they may be written over as they are used (sound_package.cpp); the file then stays open, so
// that a record no longer there can be read again.
struct PackedSounds {
    PackedSounds() = default;
    PackedSounds(PackedSounds&& other) noexcept;
    PackedSounds& operator=(PackedSounds&& other) noexcept;
    ~PackedSounds();

    std::unique_ptr<char[]> bytes;  // the file as read, unless it was read into the room
    const char* file = nullptr;     // its first byte, in bytes or in the room
    std::size_t file_size = 0;
    int room_fd = -1;                 // the file, open while it lies in the room
    std::unique_ptr<char[]> names;    // every record's name, which the records' names view
    std::vector<PackedSound> sounds;  // sorted by name
};

// False, with packed empty, when the file cannot be opened or is not such a file whole: a bad
// first line, or a record cut short. With room, a file that fits in room_size bytes is read
// there instead of into bytes of its own.
bool read_packed_sounds(const char* path, PackedSounds& packed, char* room = nullptr,
                        std::size_t room_size = 0);

// The first record of that name, or null.
const PackedSound* find_packed_sound(const PackedSounds& packed, std::string_view name);

// The file's bytes for these sounds, in their order.
std::string packed_sounds_bytes(const std::vector<PackedSound>& sounds);

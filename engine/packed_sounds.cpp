/*
 * Reads a packed sounds file in one go and turns its records into views, sorted by name so that
 * find_packed_sound can search by halves; packed_sounds_bytes builds the same layout from a list.
 * The sound bytes stay where they were read, in a buffer of the object or in the caller's room,
 * while the names are copied. The views therefore last no longer than the object, and those of the
 * bytes no longer than the room's contents.
 */
#include "engine/packed_sounds.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/voice_file.h"
#include "platform/wav_header.h"

namespace {

bool by_name(const PackedSound& a, const PackedSound& b) {
    return a.name < b.name;
}

// The records after the first line; false at one that is cut short.
bool index_records(std::string_view rest, std::vector<PackedSound>& sounds) {
    constexpr std::size_t lengths = 8;
    while (!rest.empty()) {
        if (rest.size() < lengths) {
            return false;
        }
        const auto* at = reinterpret_cast<const std::uint8_t*>(rest.data());
        // Held in 64 bits, so the sum of two 32-bit lengths cannot wrap round and pass the size
        // test below. A name of 5 bytes with 100 bytes of sound makes a record of 113.
        const std::uint64_t name_length = read_le32(at);
        const std::uint64_t byte_count = read_le32(at + 4);
        rest.remove_prefix(lengths);
        if (name_length + byte_count > rest.size()) {
            return false;
        }
        sounds.push_back({rest.substr(0, name_length), rest.substr(name_length, byte_count)});
        rest.remove_prefix(name_length + byte_count);
    }
    return true;
}

// The names copied out of the file's bytes, which the caller's room may write over.
void keep_names(PackedSounds& packed) {
    std::size_t total = 0;
    for (const PackedSound& sound : packed.sounds) {
        total += sound.name.size();
    }
    // One block of the full size, allocated before any view is set, since growing it would leave
    // earlier views pointing at freed memory.
    packed.names = std::make_unique_for_overwrite<char[]>(total);
    std::size_t at = 0;
    for (PackedSound& sound : packed.sounds) {
        std::memcpy(packed.names.get() + at, sound.name.data(), sound.name.size());
        sound.name = std::string_view(packed.names.get() + at, sound.name.size());
        at += sound.name.size();
    }
}

}  // namespace

// The members' defaults are in place before the assignment runs, so it sees a room_fd of -1 and
// closes nothing.
PackedSounds::PackedSounds(PackedSounds&& other) noexcept {
    *this = std::move(other);
}

// The source must give up its descriptor, or both objects would close it. Moving the buffers does
// not move their contents, so the views in sounds stay valid.
PackedSounds& PackedSounds::operator=(PackedSounds&& other) noexcept {
    if (this != &other) {
        if (room_fd >= 0) {
            ::close(room_fd);
        }
        bytes = std::move(other.bytes);
        file = std::exchange(other.file, nullptr);
        file_size = std::exchange(other.file_size, 0);
        room_fd = std::exchange(other.room_fd, -1);
        names = std::move(other.names);
        sounds = std::move(other.sounds);
    }
    return *this;
}

PackedSounds::~PackedSounds() {
    if (room_fd >= 0) {
        ::close(room_fd);
    }
}

bool read_packed_sounds(const char* path, PackedSounds& packed, char* room, std::size_t room_size) {
    // Also closes the descriptor that an earlier read into a room left open.
    packed = PackedSounds{};
    const VoiceFile file = open_voice_fd(path, voice_package_size_limit);
    if (file.fd < 0) {
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(file.size);
    char* into = room;
    // A file too large for the room is read into a buffer of its own, and the room stays
    // untouched.
    if (room == nullptr || size > room_size) {
        packed.bytes = std::make_unique_for_overwrite<char[]>(size);
        into = packed.bytes.get();
    }
    const std::size_t got = read_fully(file.fd, into, size);
    const std::string_view bytes(into, got);
    if (got != size || !bytes.starts_with(packed_sounds_magic) ||
        !index_records(bytes.substr(packed_sounds_magic.size()), packed.sounds)) {
        ::close(file.fd);
        if (into == room) {
            std::memset(room, 0, got);  // the room is the caller's, zeroed as it was lent
        }
        // Drops the views of the records indexed before the bad one, along with the buffer if
        // there is one.
        packed = PackedSounds{};
        return false;
    }
    packed.file = into;
    packed.file_size = size;
    if (packed.bytes) {
        ::close(file.fd);
    } else {
        packed.room_fd = file.fd;
    }
    // Must be done before the caller gets the room back and writes over it.
    keep_names(packed);
    // Stable, so records of the same name keep their order in the file and the search below finds
    // the first of them.
    std::stable_sort(packed.sounds.begin(), packed.sounds.end(), by_name);
    return true;
}

const PackedSound* find_packed_sound(const PackedSounds& packed, std::string_view name) {
    // The bytes of the key are left empty, as by_name compares nothing but names.
    const auto found = std::lower_bound(packed.sounds.begin(), packed.sounds.end(),
                                        PackedSound{name, {}}, by_name);
    return found != packed.sounds.end() && found->name == name ? &*found : nullptr;
}

std::string packed_sounds_bytes(const std::vector<PackedSound>& sounds) {
    std::string out(packed_sounds_magic);
    for (const PackedSound& sound : sounds) {
        std::uint8_t lengths[8];
        write_le32(lengths, static_cast<std::uint32_t>(sound.name.size()));
        write_le32(lengths + 4, static_cast<std::uint32_t>(sound.bytes.size()));
        out.append(reinterpret_cast<const char*>(lengths), sizeof lengths);
        out.append(sound.name);
        out.append(sound.bytes);
    }
    return out;
}

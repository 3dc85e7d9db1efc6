#pragma once
// The voice's sounds: the sound table read from the sound list, and the package that holds
// their samples in memory (built from the WAV files or read from a package file).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/atomic_setting.h"
#include "engine/voice_path.h"
#include "platform/wav_header.h"

// ---- Sound table ----------------------------------------------------------------------------

inline constexpr int sound_table_size = 100;
// A voice whose inventory file asks for more sounds gets up to this many rows (sound_inventory.h).
inline constexpr int large_sound_table_size = 1000;
inline constexpr int sound_file_name_size = 102;

enum SoundKind : std::uint8_t { sound_kind_n = 0, sound_kind_t = 1 };

struct SoundEntry {
    std::uint8_t repeat_count = 0;
    std::uint8_t kind = sound_kind_n;
    char file_name[sound_file_name_size] = {};
    float step = 0.0f;
};

// ---- Sound package --------------------------------------------------------------------------

inline constexpr int package_entries = 150;
inline constexpr int package_name_size = 100;
inline constexpr int package_reserved_size = 300;
inline constexpr std::int32_t package_capacity = 250000;
inline constexpr int large_package_entries = large_sound_table_size;
inline constexpr std::int32_t large_package_capacity = 1000000;

// Room for a large inventory; a voice of the original sizes uses the first package_entries.
// The store is never written once it is built or read, so every engine made from the voice
// shares it (share_voice); a new load makes a new store.
struct SoundPackage {
    std::uint8_t repeat_counts[large_package_entries] = {};
    std::uint8_t kinds[large_package_entries] = {};
    char names[large_package_entries][package_name_size] = {};
    std::uint8_t reserved[package_reserved_size] = {};
    float steps[large_package_entries] = {};
    std::shared_ptr<const std::int16_t[]> store;  // the samples of every entry
    std::int32_t capacity = 0;
    std::int32_t top = 0;  // samples of the store in use
    std::int32_t entry_count = 0;
    WavHeader headers[large_package_entries] = {};
    std::uint32_t starts[large_package_entries] = {};
    std::uint32_t lengths[large_package_entries] = {};
};

// Offsets of the package file; its first 24,016 bytes are the image of SoundPackage's first
// package_entries entries. A package file holds no more.
namespace package_file {
inline constexpr std::size_t repeat_counts = 0;
inline constexpr std::size_t kinds = repeat_counts + package_entries;
inline constexpr std::size_t names = kinds + package_entries;
inline constexpr std::size_t reserved = names + package_entries * package_name_size;
inline constexpr std::size_t steps = reserved + package_reserved_size;
inline constexpr std::size_t store_address = steps + package_entries * sizeof(float);
inline constexpr std::size_t capacity = store_address + 4;
inline constexpr std::size_t top = capacity + 4;
inline constexpr std::size_t entry_count = top + 4;
inline constexpr std::size_t headers = entry_count + 4;
inline constexpr std::size_t starts = headers + package_entries * wav_header_size;
inline constexpr std::size_t lengths = starts + package_entries * 4;
inline constexpr std::size_t image_size = lengths + package_entries * 4;
inline constexpr std::size_t sample_count = image_size;
inline constexpr std::size_t samples = sample_count + 4;
}  // namespace package_file
static_assert(package_file::image_size == 24016);
static_assert(package_file::top == 16208);

// The sound table, the package and the configuration's package step.
struct SoundVoice {
    SoundEntry sound_table[large_sound_table_size] = {};
    // The sizes in force: the original ones, unless the voice's inventory asks for more.
    std::int32_t sound_rows = sound_table_size;
    std::int32_t package_entry_limit = package_entries;
    std::int32_t package_store_limit = package_capacity;
    char sound_list_path[path_size] = {};
    char packed_sounds_path[path_size] = {};  // none: the package is built from the WAV files

    SoundPackage package;
    Flag load_package{0};      // read package_path at load
    Flag build_package_on{0};  // else build the package from the sound list at load
    Flag save_package{0};      // and write it to package_out_path
    char package_path[path_size] = {};
    char package_out_path[path_size] = {};
    Flag package_ready{0};                 // the last build or read of the package succeeded
    std::int32_t package_store_size = 0;   // samples allocated in package.store
    std::int16_t package_slots[2048] = {};  // name hash -> entry + 1 (0: empty), see index_package
    // Each sound table row's package entry + 1 (0: none), so that a render's fetches look no
    // name up; see index_package.
    std::int16_t row_entries[large_sound_table_size] = {};
};

// Name hashes of the sound files already reported as refused or cut, so a bad file is
// reported once and not at every utterance. A render writes it, so it is kept apart from
// the voice's tables, which helper engines copy while another engine renders.
struct SoundReports {
    std::uint32_t sounds[large_sound_table_size + large_package_entries] = {};
    std::int32_t count = 0;
};

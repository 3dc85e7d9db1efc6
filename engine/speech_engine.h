#pragma once
// The one speech engine object: voice tables, settings, sample buffers and the plan.
//
// Settings and flags that the GUI thread may change while the speaking thread renders are
// 32-bit atomics: each write stays a single 32-bit store, and readers see whole values.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/voice_extensions.h"
#include "engine/voice_path.h"
#include "platform/wav_header.h"

class SoundOutput;

using Flag = std::atomic<std::int32_t>;
using Setting = std::atomic<std::int32_t>;
using FloatSetting = std::atomic<float>;
static_assert(Flag::is_always_lock_free && FloatSetting::is_always_lock_free);

using SoundCode = std::int32_t;

// ---- Sound table ----------------------------------------------------------------------------

inline constexpr int sound_table_size = 100;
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

struct SoundPackage {
    std::uint8_t repeat_counts[package_entries] = {};
    std::uint8_t kinds[package_entries] = {};
    char names[package_entries][package_name_size] = {};
    std::uint8_t reserved[package_reserved_size] = {};
    float steps[package_entries] = {};
    std::unique_ptr<std::int16_t[]> Mnogo_Zapisi;  // the sample store
    std::int32_t capacity = 0;
    std::int32_t Paket_vruh = 0;
    std::int32_t entry_count = 0;
    WavHeader headers[package_entries] = {};
    std::uint32_t starts[package_entries] = {};
    std::uint32_t lengths[package_entries] = {};
};

// Offsets of the package file; its first 24,016 bytes are the image of SoundPackage.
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

// ---- Text tables (filled by the front end's loaders) ----------------------------------------

inline constexpr int unit_capacity = 540;
inline constexpr int unit_text_size = 7;
inline constexpr int unit_code_capacity = 10;

struct UnitEntry {
    char text[unit_text_size] = {};  // NUL-padded; a 7-byte text has no terminator
    std::uint8_t length = 0;
    std::uint8_t code_count = 0;
    std::int16_t codes[unit_code_capacity] = {};
};

// The units by their first byte, each bucket in table order, built by the unit table loader
// so that a lookup finds the same row as a scan of the whole table.
struct UnitIndexEntry {
    std::int16_t row = 0;
    std::uint8_t length = 0;
    char text[unit_text_size] = {};
};

struct UnitIndex {
    std::int16_t bucket_start[257] = {};
    UnitIndexEntry entries[unit_capacity] = {};
};

inline constexpr int expansion_capacity = 100;
inline constexpr int expansion_field_size = 7;

struct ExpansionEntry {
    char head[expansion_field_size] = {};
    char replacement[expansion_field_size] = {};
};

inline constexpr int abbreviation_capacity = 100;
inline constexpr int abbreviation_field_size = 25;

struct AbbreviationEntry {
    char text[abbreviation_field_size] = {};
    char expansion[abbreviation_field_size] = {};
    std::uint8_t text_length = 0;
    std::uint8_t expansion_length = 0;
};

inline constexpr int follower_letters_size = 100;
inline constexpr int letter_rule_followers_size = 20;
inline constexpr int space_keep_letters_size = 100;
inline constexpr int pair_letters_size = 10;
inline constexpr int path_size = 100;
inline constexpr int output_path_size = 256;
inline constexpr int plan_capacity = 16000;
// Rendering begins at this sample index of the output buffer. When the buffer is played, the
// WAV header covers its first wav_header_size bytes; the lead samples after them stay silent.
inline constexpr std::int32_t lead_samples = 44;
inline constexpr int token_capacity = 25000;
inline constexpr int work_buffer_count = 5;

// Roles of the five work buffers.
enum WorkBuffer : int {
    work_outgoing = 0,
    work_incoming = 1,
    work_outgoing_stretched = 2,
    work_incoming_stretched = 3,
    work_timbre_source = 4,
};

class SpeechEngine {
public:
    // Defaults, then the header template "wavhdr.wav" of the voice folder (none: the current
    // directory); its trace line goes to trace_to.
    explicit SpeechEngine(std::FILE* trace_to = stdout, const char* folder = nullptr);
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    SoundPackage Paket;
    WavHeader wav_header = {};

    char space_keep_letters[space_keep_letters_size] = {};
    char follower_letters[follower_letters_size] = {};
    char letter_rule_followers[letter_rule_followers_size] = {};
    char letter_rule_from = 0;
    char letter_rule_to = 0;

    char expansion_path[path_size] = {};
    char letter_rule_path[path_size] = {};
    char space_rule_path[path_size] = {};
    char sound_list_path[path_size] = {};
    char units_path[path_size] = {};
    char pair_rule_path[path_size] = {};
    char abbreviation_path[path_size] = {};

    char pair_from_letters[pair_letters_size] = {};
    char pair_to_letters[pair_letters_size] = {};
    ExpansionEntry expansion_table[expansion_capacity] = {};
    std::int32_t expansion_count = 0;

    std::int32_t units_count = 0;
    UnitEntry units[unit_capacity] = {};

    std::int32_t work_length = 10000;
    std::int32_t output_length = 1000000;
    std::int32_t write_pos = lead_samples;
    std::unique_ptr<std::int16_t[]> samples;

    SoundEntry sound_table[sound_table_size] = {};
    SoundCode plan[plan_capacity] = {};
    std::unique_ptr<std::int16_t[]> work_buffers[work_buffer_count];

    char output_path[output_path_size] = {};

    Flag space_rule_on{0};
    Flag expansion_rule_on{0};
    Flag letter_rule_on{0};
    Flag pair_rule_on{0};
    Flag abbreviation_rule_on{0};

    std::int16_t token_codes[token_capacity] = {};
    AbbreviationEntry abbreviation_table[abbreviation_capacity] = {};
    std::int32_t abbreviation_count = 0;

    FloatSetting Tembre{-1.0f};
    Flag write_wav{0};
    Flag play{0};
    Flag transitions_off{0};
    Flag speed_on{0};
    Flag transition_scale_on{0};
    Flag Da_Zaredi{0};
    Flag save_package{0};
    Flag load_package{0};
    Flag timbre_on{0};
    char package_path[path_size] = {};
    char package_out_path[path_size] = {};
    Setting periods{-1};
    FloatSetting transition_step{0.0f};
    FloatSetting transition_scale{0.0f};
    FloatSetting speed_factor{1.0f};
    std::int32_t max_text_length = 10000;
    Setting utterance_length{300};

    // ---- Our own additions, after the members the voice data describes ----
    std::FILE* trace = stdout;             // where the loaders' progress lines go
    SoundOutput* sound_output = nullptr;   // the player; none means renders are not played
    std::int32_t buffer_work_length = 0;   // sizes the buffers were allocated with
    std::int32_t buffer_output_length = 0;
    Flag package_ready{0};                 // the last build or read of the package succeeded
    std::int32_t package_store_size = 0;   // samples allocated in Paket.Mnogo_Zapisi
    std::int16_t package_slots[256] = {};  // name hash -> entry + 1 (0: empty), see index_package
    bool wav_write_warned = false;         // output_path failure already reported
    UnitIndex unit_index;                  // over units, rebuilt with every unit table load
    // Name hashes of the sound files already reported as refused or cut, so a bad file is
    // reported once and not at every utterance.
    std::uint32_t reported_sounds[sound_table_size + package_entries] = {};
    std::int32_t reported_sound_count = 0;
    char voice_folder[voice_folder_size] = {};  // relative voice names resolve here

    // Files a voice may name after its 35th configuration token; empty when it names none.
    char number_words_path[path_size] = {};
    char intonation_path[path_size] = {};
    NumberWords number_words;
    Intonation intonation;
};

void load_wav_header(SpeechEngine& engine, const char* path);
void allocate_buffers(SpeechEngine& engine);
void reset_output(SpeechEngine& engine);
void release_buffers(SpeechEngine& engine);

// True while a package is consulted by fetches (built or read at load).
// A package whose build or read failed is not consulted: fetches read the WAV files.
inline bool package_held(const SpeechEngine& engine) {
    return (engine.Da_Zaredi != 0 || engine.load_package != 0) && engine.package_ready != 0;
}

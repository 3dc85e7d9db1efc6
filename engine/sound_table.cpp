/*
 * Fills the sound table from the sound list and delivers a sound's samples from the package store
 * or its WAV file. Names reach package entries through a hashed slot table, and each table row
 * also keeps its entry number, so a fetch by row hashes nothing. Both kinds of fetch meet in
 * fetch_entry, which tries the resampled form when timbre is on and falls back to the samples as
 * recorded. The row numbers are derived from the slots, so both must be rebuilt after package
 * names change and before the next fetch.
 */
#include "engine/sound_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/timbre.h"
#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_limits.h"
#include "engine/voice_path.h"
#include "platform/program_name.h"

static_assert(std::endian::native == std::endian::little,
              "samples are copied between files and memory as they are");

namespace {

bool same_word(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

std::uint32_t name_hash(const char* name, std::size_t length);
void index_rows(SpeechEngine& engine);

// True the first time a file is reported; a full record of reports reports no more.
bool first_report(SpeechEngine& engine, const char* name) {
    // Files are remembered by hash alone, so two names with the same hash count as one file and
    // share a single report.
    const std::uint32_t hash = name_hash(name, std::strlen(name));
    const std::int32_t count = engine.reports.count;
    const std::uint32_t* reported = engine.reports.sounds;
    // As many as the tables in force have sounds, whatever room the record has.
    const std::int32_t room = engine.sound.sound_rows + engine.sound.package_entry_limit;
    if (std::find(reported, reported + count, hash) != reported + count || count >= room) {
        return false;
    }
    engine.reports.sounds[count] = hash;
    engine.reports.count = count + 1;
    return true;
}

// POSIX calls rather than stdio: a fetch runs inside a render, which allocates nothing.
std::uint32_t read_wav_file(SpeechEngine& engine, const char* name, std::int16_t* dst,
                            std::uint32_t room) {
    const VoiceFile file =
        open_voice_fd(voice_path(engine.voice_folder, name).c_str(), voice_sound_size_limit);
    const int fd = file.fd;
    if (fd < 0) {
        return 0;
    }
    WavHeader header;
    std::uint32_t samples = 0;
    // The order of the two tests matters: usable_sound_samples subtracts the header size from the
    // file size, so it may run only once a whole header has been read.
    if (read_fully(fd, header.bytes, wav_header_size) != wav_header_size ||
        !usable_sound_samples(engine, name, header, file.size, samples)) {
        ::close(fd);
        return 0;
    }
    // Adopted only after the file has passed, so a refused file leaves the previous format in
    // force. Samples copied from the package do not change it.
    engine.wav_header = header;
    std::uint32_t count = std::min(samples, room);
    // A read that stops early still yields count samples, with the tail silenced so that no stale
    // buffer contents are heard. For count 500 and 801 bytes read, got is 400 and samples 400 to
    // 499 become zero.
    std::size_t got = count ? read_fully(fd, dst, static_cast<std::size_t>(count) * 2) / 2 : 0;
    ::close(fd);
    std::fill(dst + got, dst + count, static_cast<std::int16_t>(0));
    return count;
}

// Bounded comparison: a name field read from a package file need not be terminated.
std::size_t name_length(const char (&field)[package_name_size]) {
    return strnlen(field, package_name_size);
}

}  // namespace

bool usable_sound_samples(SpeechEngine& engine, const char* name, const WavHeader& header,
                          std::uint64_t file_size, std::uint32_t& samples) {
    if (!is_pcm16_header(header)) {
        if (first_report(engine, name)) {
            std::fprintf(stderr,
                         "%s: the sound \"%s\" is not a 16-bit PCM WAV file; it is left out\n",
                         program_name, name);
        }
        return false;
    }
    // Needs a file_size of at least the header size, or the unsigned subtraction wraps. A file of
    // 1,044 bytes with its 44-byte header holds 500 samples; a header claiming 2,000 data bytes
    // asks for 1,000 and is cut to 500. An odd last byte is dropped.
    const std::uint64_t held = (file_size - wav_header_size) / 2;
    samples = wav_data_size(header) / 2;
    if (samples > held) {
        if (first_report(engine, name)) {
            std::fprintf(
                stderr,
                "%s: the sound \"%s\" claims %u samples but holds %u; only those are used\n",
                program_name, name, static_cast<unsigned>(samples), static_cast<unsigned>(held));
        }
        samples = static_cast<std::uint32_t>(held);
    }
    return true;
}

namespace {

// FNV-1a over the given bytes. The length is passed in because a package name may fill its field
// without a terminator, and the unsigned cast gives bytes above 127 the same hash whether or not
// char is signed.
std::uint32_t name_hash(const char* name, std::size_t length) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    }
    return hash;
}

constexpr std::uint32_t slot_count = sizeof(SoundVoice::package_slots) / sizeof(std::int16_t);
// A power of two lets a mask replace the modulo. Having more slots than entries leaves at least
// one slot empty, which is what ends the probing in index_package.
static_assert(slot_count > large_package_entries && std::has_single_bit(slot_count));

// The package's own count is held within 0 and the limit in force, so a count outside that range
// cannot lead a search past the entries in use.
int searched_entries(const SoundVoice& sound) {
    return std::clamp(sound.package.entry_count, 0, sound.package_entry_limit);
}

}  // namespace

bool load_sound_list(SpeechEngine& engine, const char* path) {
    TokenText list;
    if (!read_token_text(voice_path(engine.voice_folder, path).c_str(), voice_table_size_limit,
                         list)) {
        return false;
    }
    read_sound_list(engine, list);
    return true;
}

void read_sound_list(SpeechEngine& engine, TokenText& file) {
    std::int32_t index = 0;
    char name[sound_file_name_size];
    char kind[4];
    int raised_steps = 0;
    // A negative index or a token that is not an integer ends the list. Rows that no record names
    // keep what they held before.
    while (read_int_token(file, index) && index >= 0) {
        if (!read_word_token(file, name, sizeof name) ||
            !read_word_token(file, kind, sizeof kind)) {
            break;
        }
        // A record beyond the rows in force is still parsed in full, into scratch, so that the
        // next record starts at the right token.
        bool listed = index < engine.sound.sound_rows;
        SoundEntry scratch;
        SoundEntry& row = listed ? engine.sound.sound_table[index] : scratch;
        std::strcpy(row.file_name, name);
        // Only T records carry a count and a step after the kind. Any other word reads no further
        // fields and leaves the row's kind as it was.
        if (same_word(kind, "N")) {
            row.kind = sound_kind_n;
        } else if (same_word(kind, "T")) {
            row.kind = sound_kind_t;
            std::int32_t count = 0;
            float step = 0.0f;
            if (!read_int_token(file, count)) {
                break;
            }
            // A positive periods setting overrides the count of each T record; the count is read
            // all the same to reach the step behind it.
            std::int32_t periods = engine.settings.periods;
            row.repeat_count = static_cast<std::uint8_t>(periods > 0 ? periods : count);
            if (!read_float_token(file, step)) {
                break;
            }
            // Only steps above zero are raised, so 0.0004 becomes 0.001 while a step of exactly 0
            // stays 0.
            if (step > 0.0f && step < step_low) {
                step = step_low;  // a cross-fade of billions of periods is no voice's intent
                ++raised_steps;
            }
            row.step = step;
        }
    }
    // The file names may have changed, so the rows' entry numbers are looked up again, even when
    // the list broke off in mid-record.
    index_rows(engine);
    if (raised_steps > 0) {
        std::fprintf(
            stderr,
            "%s: %d transition steps of the sound list were below 0.001 and were raised to it\n",
            program_name, raised_steps);
    }
}

namespace {

int entry_of_name(const SpeechEngine& engine, const char* name) {
    return package_held(engine) ? find_packaged_sound(engine, name) : no_packaged_sound;
}

// The row must be an element of this engine's own sound_table, since its position comes from
// pointer subtraction; a copied row would give a meaningless index. Stored numbers are one higher
// than the entry, so 0 turns into no_packaged_sound.
int entry_of_row(const SpeechEngine& engine, const SoundEntry& row) {
    return engine.sound.row_entries[&row - engine.sound.sound_table] - 1;
}

// The period as recorded, into the timbre source buffer; found is false when a held package
// lacks the sound. entry is the sound's package entry (no_packaged_sound: none).
std::uint32_t raw_period(SpeechEngine& engine, const char* name, int entry, std::int16_t* src,
                         std::uint32_t src_size, bool& found);

// A result of 0 tells fetch_entry to use the recorded samples instead. The source passes through
// the timbre work buffer, so a sound longer than that buffer is cut before it is resampled.
std::int32_t fetch_resampled(SpeechEngine& engine, const char* name, int entry, std::uint32_t index,
                             std::int16_t* dst, std::uint32_t dst_size) {
    const float factor = engine.settings.timbre_factor;
    if (!timbre_factor_usable(factor)) {
        return 0;
    }
    std::int16_t* src = engine.buffers.work_buffers[work_timbre_source].get();
    bool found = false;
    std::uint32_t n =
        raw_period(engine, name, entry, src,
                   static_cast<std::uint32_t>(engine.buffers.buffer_work_length), found);
    if (!found || !dst || index >= dst_size) {
        return 0;
    }
    return resample_timbre(factor, src, n, dst + index, dst_size - index);
}

std::uint32_t fetch_entry_raw(SpeechEngine& engine, const char* name, int entry,
                              std::uint32_t index, std::int16_t* dst, std::uint32_t dst_size) {
    // Tested before the subtraction below, which would wrap for an index past the end. With
    // dst_size 1000, index 900 leaves room for 100 samples and index 1000 returns 0.
    if (!dst || index >= dst_size) {
        return 0;
    }
    std::uint32_t room = dst_size - index;
    if (package_held(engine)) {
        // A held package decides which sounds exist: one without an entry stays silent even if its
        // WAV file is there. An entry that yields no samples does fall through to the file.
        if (entry == no_packaged_sound) {
            return 0;
        }
        std::uint32_t count = copy_packaged_sound(engine, entry, dst + index, room);
        if (count != 0) {
            return count;
        }
    }
    return read_wav_file(engine, name, dst + index, room);
}

std::uint32_t fetch_entry(SpeechEngine& engine, const char* name, int entry, std::uint32_t index,
                          std::int16_t* dst, std::uint32_t dst_size) {
    if (engine.settings.timbre_on) {
        std::int32_t resampled = fetch_resampled(engine, name, entry, index, dst, dst_size);
        if (resampled > 0) {
            return static_cast<std::uint32_t>(resampled);
        }
    }
    return fetch_entry_raw(engine, name, entry, index, dst, dst_size);
}

std::uint32_t raw_period(SpeechEngine& engine, const char* name, int entry, std::int16_t* src,
                         std::uint32_t src_size, bool& found) {
    found = true;
    if (!package_held(engine)) {
        return fetch_entry_raw(engine, name, entry, 0, src, src_size);
    }
    if (entry == no_packaged_sound) {
        found = false;
        return 0;
    }
    return src ? copy_packaged_sound(engine, entry, src, src_size) : 0;
}

// Rebuilds the rows' package index from the name index.
void index_rows(SpeechEngine& engine) {
    std::int16_t* entries = engine.sound.row_entries;
    // The whole array is cleared, not just the rows in force, so that no row beyond them keeps an
    // entry number from an earlier package.
    std::fill(entries, entries + large_sound_table_size, 0);
    const int rows = std::clamp(engine.sound.sound_rows, 0, large_sound_table_size);
    for (int r = 0; r < rows; ++r) {
        const int entry = find_packaged_sound(engine, engine.sound.sound_table[r].file_name);
        entries[r] = static_cast<std::int16_t>(entry + 1);
    }
}

}  // namespace

std::uint32_t fetch_segment(SpeechEngine& engine, const char* name, std::uint32_t index,
                            std::int16_t* dst, std::uint32_t dst_size) {
    return fetch_entry(engine, name, entry_of_name(engine, name), index, dst, dst_size);
}

std::uint32_t fetch_segment_raw(SpeechEngine& engine, const char* name, std::uint32_t index,
                                std::int16_t* dst, std::uint32_t dst_size) {
    return fetch_entry_raw(engine, name, entry_of_name(engine, name), index, dst, dst_size);
}

std::uint32_t fetch_sound(SpeechEngine& engine, const SoundEntry& row, std::uint32_t index,
                          std::int16_t* dst, std::uint32_t dst_size) {
    return fetch_entry(engine, row.file_name, entry_of_row(engine, row), index, dst, dst_size);
}

std::uint32_t fetch_sound_raw(SpeechEngine& engine, const SoundEntry& row, std::uint32_t index,
                              std::int16_t* dst, std::uint32_t dst_size) {
    return fetch_entry_raw(engine, row.file_name, entry_of_row(engine, row), index, dst, dst_size);
}

std::uint32_t copy_packaged_sound(const SpeechEngine& engine, int i, std::int16_t* dst,
                                  std::uint32_t dst_size) {
    const SoundPackage& package = engine.sound.package;
    std::uint64_t start = package.starts[i];
    std::uint64_t store = static_cast<std::uint64_t>(std::max(engine.sound.package_store_size, 0));
    // Cuts the copy at the end of the store: start 249,900 in a store of 250,000 leaves 100
    // samples even if the entry's length is 500. A start past the end leaves none.
    std::uint64_t in_store = start < store ? store - start : 0;
    std::uint32_t copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {package.lengths[i], in_store, static_cast<std::uint64_t>(dst_size)}));
    if (copied > 0) {
        std::memcpy(dst, package.store.get() + start, static_cast<std::size_t>(copied) * 2);
    }
    // The header's count can be lower than the entry's length, so dst may receive more samples
    // than are reported: 100 copied under a header of 160 data bytes returns 80.
    return std::min(wav_data_size(package.headers[i]) / 2, copied);
}

int find_packaged_sound(const SpeechEngine& engine, const char* name) {
    const SoundPackage& package = engine.sound.package;
    std::size_t length = std::strlen(name);
    if (length > package_name_size) {
        return no_packaged_sound;
    }
    std::uint32_t slot = name_hash(name, length) & (slot_count - 1);
    for (std::uint32_t probes = 0; probes < slot_count; ++probes) {
        int i = engine.sound.package_slots[slot] - 1;
        // An empty slot proves the name absent, because index_package would have placed it there
        // at the latest.
        if (i < 0) {
            return no_packaged_sound;
        }
        // The entry is checked against the count in force now, not the one at indexing time.
        // Comparing lengths first keeps a mere prefix from matching and memcmp inside the name
        // field.
        if (i < searched_entries(engine.sound) && name_length(package.names[i]) == length &&
            std::memcmp(package.names[i], name, length) == 0) {
            return i;
        }
        slot = (slot + 1) & (slot_count - 1);
    }
    return no_packaged_sound;
}

void index_package(SpeechEngine& engine) {
    const SoundPackage& package = engine.sound.package;
    std::fill(std::begin(engine.sound.package_slots), std::end(engine.sound.package_slots), 0);
    int entries = searched_entries(engine.sound);
    // Entries go in by ascending number, so of two equal names the lower entry is the one found.
    for (int i = 0; i < entries; ++i) {
        std::size_t length = name_length(package.names[i]);
        std::uint32_t slot = name_hash(package.names[i], length) & (slot_count - 1);
        // Linear probing; a name already indexed keeps its first entry.
        while (true) {
            int held = engine.sound.package_slots[slot] - 1;
            if (held < 0) {
                engine.sound.package_slots[slot] = static_cast<std::int16_t>(i + 1);
                break;
            }
            if (name_length(package.names[held]) == length &&
                std::memcmp(package.names[held], package.names[i], length) == 0) {
                break;
            }
            // The mask wraps the probe from slot 2047 round to slot 0.
            slot = (slot + 1) & (slot_count - 1);
        }
    }
    // Must come last, since it finds the rows' entries through the slots just filled.
    index_rows(engine);
}

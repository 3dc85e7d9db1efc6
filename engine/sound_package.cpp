/*
 * Gathers a voice's sounds into one block of samples, the store, with a directory that gives each
 * entry's name, kind, header, start and length. The package is either built from a sound list,
 * taking each sound from the packed sounds file or its own WAV file, or read whole from a package
 * file. Samples are appended at package.top, which therefore marks both the end of the used store
 * and the start of the next sound. Both ways end by indexing the directory and only then setting
 * package_ready; a failure on either way clears that flag, and sounds are read from their files
 * instead.
 */
#include "engine/sound_package.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/packed_sounds.h"
#include "engine/sound_table.h"
#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "platform/file_replacement.h"
#include "platform/program_name.h"

// The directory's numbers pass through read_le32 and write_le32, but the samples are copied as raw
// 16-bit words, so their byte order in the file is that of the machine.
static_assert(std::endian::native == std::endian::little,
              "the package store is read and written as it lies in memory");

namespace {

namespace at = package_file;

// The shared failure path of build_package and read_package. It clears only the flag; whatever
// directory and store the engine has at that moment are left as they are.
void forget_package(SpeechEngine& engine, const char* why, const char* path) {
    engine.sound.package_ready = 0;
    std::fprintf(stderr, "%s: %s \"%s\"; sounds are read from their WAV files\n", program_name, why,
                 path);
}

// Clears the arrays in full, whatever entry limit is in force. The capacity, top and entry count
// are not touched: build_package sets them itself.
void clear_directory(SoundPackage& package) {
    std::memset(package.repeat_counts, 0, sizeof package.repeat_counts);
    std::memset(package.kinds, 0, sizeof package.kinds);
    std::memset(package.names, 0, sizeof package.names);
    std::memset(package.reserved, 0, sizeof package.reserved);
    std::memset(package.steps, 0, sizeof package.steps);
    std::memset(package.headers, 0, sizeof package.headers);
    std::memset(package.starts, 0, sizeof package.starts);
    std::memset(package.lengths, 0, sizeof package.lengths);
}

// Lays the directory out at the fixed offsets of the package file, field by field rather than
// entry by entry: the step of entry 3, for instance, lies 12 bytes after at::steps. Only the first
// package_entries entries have room here, which is why write_package turns away a larger package.
std::vector<std::uint8_t> directory_image(const SoundPackage& package) {
    std::vector<std::uint8_t> image(at::image_size, 0);
    std::uint8_t* p = image.data();
    std::memcpy(p + at::repeat_counts, package.repeat_counts, package_entries);
    std::memcpy(p + at::kinds, package.kinds, package_entries);
    std::memcpy(p + at::names, package.names, package_entries * package_name_size);
    // The reserved bytes and the store address stay zero.
    for (int i = 0; i < package_entries; ++i) {
        // The float's bits are stored unchanged, so take_directory gets back exactly the same
        // step, with no rounding.
        write_le32(p + at::steps + 4 * i, std::bit_cast<std::uint32_t>(package.steps[i]));
        std::memcpy(p + at::headers + wav_header_size * i, package.headers[i].bytes,
                    wav_header_size);
        write_le32(p + at::starts + 4 * i, package.starts[i]);
        write_le32(p + at::lengths + 4 * i, package.lengths[i]);
    }
    write_le32(p + at::capacity, static_cast<std::uint32_t>(package.capacity));
    write_le32(p + at::top, static_cast<std::uint32_t>(package.top));
    write_le32(p + at::entry_count, static_cast<std::uint32_t>(package.entry_count));
    return image;
}

// The reverse of directory_image, except that the reserved bytes are taken as the file has them.
// It checks nothing itself, so entries_inside_store must have accepted the image first.
void take_directory(SoundPackage& package, const std::uint8_t* p) {
    std::memcpy(package.repeat_counts, p + at::repeat_counts, package_entries);
    std::memcpy(package.kinds, p + at::kinds, package_entries);
    std::memcpy(package.names, p + at::names, package_entries * package_name_size);
    std::memcpy(package.reserved, p + at::reserved, sizeof package.reserved);
    for (int i = 0; i < package_entries; ++i) {
        package.steps[i] = std::bit_cast<float>(read_le32(p + at::steps + 4 * i));
        std::memcpy(package.headers[i].bytes, p + at::headers + wav_header_size * i,
                    wav_header_size);
        package.starts[i] = read_le32(p + at::starts + 4 * i);
        package.lengths[i] = read_le32(p + at::lengths + 4 * i);
    }
    package.capacity = static_cast<std::int32_t>(read_le32(p + at::capacity));
    package.top = static_cast<std::int32_t>(read_le32(p + at::top));
    package.entry_count = static_cast<std::int32_t>(read_le32(p + at::entry_count));
}

// Every entry that lookups search must lie inside the store.
bool entries_inside_store(const std::uint8_t* image, std::int32_t samples) {
    // A stored count with its top bit set turns negative here and is refused along with one that
    // is too large.
    std::int32_t entries = static_cast<std::int32_t>(read_le32(image + at::entry_count));
    if (entries < 0 || entries > package_entries) {
        return false;
    }
    for (int i = 0; i < entries; ++i) {
        std::uint64_t start = read_le32(image + at::starts + 4 * i);
        std::uint64_t length = read_le32(image + at::lengths + 4 * i);
        // The sum is made in 64 bits: a start of 4294967295 and a length of 2 would wrap round to
        // 1 in 32 bits and pass. An entry ending exactly at the last sample is accepted.
        if (start + length > static_cast<std::uint64_t>(samples)) {
            return false;
        }
    }
    return true;
}

// unique_ptr calls this only for a pointer that is not null, so a failed open never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A sound's WAV bytes: the packed sounds file's copy when it holds the sound, else its own
// file, read through its descriptor (no stdio stream for each of hundreds). A packed file read
// into the store is written over by the samples taken from it: a record that lies below
// written (the store's top) is read again from the file.
class SoundBytes {
public:
    SoundBytes(const SpeechEngine& engine, const PackedSounds& packed, const char* name,
               const char* written) {
        if (const PackedSound* sound = find_packed_sound(packed, name)) {
            packed_ = sound->bytes;
            size_ = packed_.size();
            in_pack_ = true;
            // The packed bytes and the samples share the store here. A record that starts at or
            // above the top is still whole in memory, while one that starts below it may have been
            // overwritten, so it is read through the packed file's descriptor instead.
            if (packed.room_fd >= 0 && packed_.data() < written) {
                fd_ = packed.room_fd;
                // The file lies in memory from packed.file on, so a record's distance from there
                // is also its offset in the file on disk.
                file_offset_ = static_cast<off_t>(packed_.data() - packed.file);
            }
            return;
        }
        const VoiceFile file =
            open_voice_fd(voice_path(engine.voice_folder, name).c_str(), voice_sound_size_limit);
        fd_ = file.fd;
        own_fd_ = true;
        size_ = file.size;
    }
    // The packed file's descriptor is borrowed and serves other sounds too, so only a descriptor
    // opened for this sound is closed.
    ~SoundBytes() {
        if (own_fd_ && fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    SoundBytes(const SoundBytes&) = delete;
    SoundBytes& operator=(const SoundBytes&) = delete;

    std::uint64_t size() const { return size_; }

    // Up to bytes bytes from where reading stands; how many arrived. into may overlap the
    // bytes they come from.
    std::size_t read(void* into, std::size_t bytes) {
        if (!in_pack_) {
            return fd_ < 0 ? 0 : read_fully(fd_, into, bytes);
        }
        // at_ never passes the record's end, so the subtraction cannot wrap; at the end it gives 0
        // and the read returns 0.
        const std::size_t got = std::min(bytes, packed_.size() - at_);
        if (fd_ >= 0) {
            return read_again(into, got);
        }
        // When the record lies in the store its bytes may overlap their destination at the top,
        // which memmove allows and memcpy does not.
        std::memmove(into, packed_.data() + at_, got);
        at_ += got;
        return got;
    }

private:
    // pread takes its offset from the call and leaves the shared descriptor's position alone, so
    // sounds do not disturb one another. It may deliver less than asked, hence the loop; end of
    // file or an error ends it with a short count, which the caller sees.
    std::size_t read_again(void* into, std::size_t bytes) {
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t got = ::pread(fd_, static_cast<char*>(into) + done, bytes - done,
                                        file_offset_ + static_cast<off_t>(at_ + done));
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        at_ += done;
        return done;
    }

    bool in_pack_ = false;
    std::string_view packed_;
    // Bytes already consumed of a packed record. A sound's own file does not use it, since its
    // descriptor keeps the position.
    std::size_t at_ = 0;
    // Its meaning depends on in_pack_: without it, this is the sound's own file; with it, the
    // packed file, set only when the record has to be read again. A packed sound with -1 here is
    // copied from memory.
    int fd_ = -1;
    bool own_fd_ = false;
    off_t file_offset_ = 0;
    std::uint64_t size_ = 0;
};

// Reads one sound into the store; the entry stays empty when its file cannot be read. A
// sound that does not fit keeps its header with data size 0, so fetches read its file.
void package_sound(SpeechEngine& engine, const PackedSounds& packed, std::int16_t* store, int i,
                   const char* name) {
    // Start and length 0 are set before anything can fail, so each early return leaves an entry
    // that covers no samples. The top moves only at the end, once the samples are in place.
    SoundPackage& package = engine.sound.package;
    package.starts[i] = static_cast<std::uint32_t>(package.top);
    package.lengths[i] = 0;
    SoundBytes file(engine, packed, name, reinterpret_cast<const char*>(store + package.top));
    WavHeader header;
    if (file.read(header.bytes, wav_header_size) != wav_header_size) {
        std::fprintf(stderr, "%s: cannot read the sound \"%s\" into the package\n", program_name,
                     name);
        return;
    }
    std::uint32_t n = 0;
    if (!usable_sound_samples(engine, name, header, file.size(), n)) {
        return;
    }
    // The header is made to agree with the samples that will be stored: if it announces 2000 bytes
    // but n is 800, its data size becomes 1600.
    if (n < wav_data_size(header) / 2) {
        set_wav_sizes(header, n * 2);
    }
    // Each usable sound leaves its header here, even one that does not fit below. The renderer
    // puts engine.wav_header in front of its output and sets only the sizes anew.
    engine.wav_header = header;
    package.headers[i] = header;
    // Never negative, because a sound is added only when it fits: with a capacity of 1000 and the
    // top at 900, a sound of 100 samples still goes in and one of 101 does not.
    std::uint32_t free_samples = static_cast<std::uint32_t>(package.capacity - package.top);
    if (n > free_samples) {
        std::fprintf(stderr, "%s: the sound \"%s\" does not fit into the package\n", program_name,
                     name);
        set_wav_sizes(package.headers[i], 0);
        return;
    }
    std::int16_t* at_top = store + package.top;
    // Counts whole samples only. If n is 100 and 151 bytes arrive, got is 75 and samples 75 to 99
    // are zeroed, including the one half read. Without the fill, bytes of the packed file could
    // remain there and be heard.
    std::size_t got = file.read(at_top, static_cast<std::size_t>(n) * 2) / 2;
    std::fill(at_top + got, at_top + n, static_cast<std::int16_t>(0));
    package.lengths[i] = n;
    package.top += static_cast<std::int32_t>(n);
}

// The voice's packed sounds, when its inventory names them; a file that cannot be used is
// said once and the sounds are read from their WAV files.
// Read into the store when it fits there: its pages are those the samples go to, and no copy
// of the file is made and thrown away.
PackedSounds voice_packed_sounds(const SpeechEngine& engine, std::int16_t* store,
                                 std::int32_t capacity) {
    // The room is passed in bytes, two for each sample of the capacity. The result may point into
    // the store, so it is of use only while the store exists.
    PackedSounds packed;
    const char* path = engine.sound.packed_sounds_path;
    if (path[0] != '\0' && !read_packed_sounds(voice_path(engine.voice_folder, path).c_str(),
                                               packed, reinterpret_cast<char*>(store),
                                               static_cast<std::size_t>(capacity) * 2)) {
        std::fprintf(stderr,
                     "%s: cannot read the packed sounds \"%s\"; sounds are read from their WAV "
                     "files\n",
                     program_name, path);
    }
    return packed;
}

}  // namespace

// Builds the package in the order of the sound list: the samples go into a local store, and the
// engine receives it only when the whole list is done. A sound that cannot be read or does not fit
// costs only its own entry; a missing sound list or store fails the build.
bool build_package(SpeechEngine& engine, const char* sound_list_path,
                   std::optional<TokenText>* sound_list) {
    SoundPackage& package = engine.sound.package;
    TokenText list;
    if (!read_token_text(voice_path(engine.voice_folder, sound_list_path).c_str(),
                         voice_table_size_limit, list)) {
        // Nothing of the package has been changed yet, so a missing list costs only the ready
        // flag.
        forget_package(engine, "no package: cannot open the sound list", sound_list_path);
        return false;
    }
    package.entry_count = 0;
    package.top = 0;
    const std::int32_t capacity = engine.sound.package_store_limit;
    package.capacity = capacity;
    trace(engine, "\nZarezhdane na paket");
    package.store.reset();
    // The old store is given up before the new one is requested, so the two need not be held at
    // once. The size goes to 0 with it and stays there if the allocation fails.
    engine.sound.package_store_size = 0;
    // calloc: zeroed pages from the system, so the room the sounds leave costs nothing.
    std::shared_ptr<std::int16_t[]> store(
        static_cast<std::int16_t*>(std::calloc(static_cast<std::size_t>(capacity), 2)), std::free);
    if (!store) {
        forget_package(engine, "no package: cannot allocate its store for", sound_list_path);
        return false;
    }
    engine.sound.package_store_size = capacity;
    // The directory describes this sound list only, so no lookup finds a sound that a
    // previous voice left behind.
    clear_directory(package);
    // Must come before the first package_sound: the packed file may be read into the start of the
    // store, where it would overwrite samples already placed.
    const PackedSounds packed = voice_packed_sounds(engine, store.get(), capacity);

    std::int32_t i = 0;
    char name[package_name_size];
    char kind[4];
    // A record is an index, a name and a kind, followed for kind T by a repeat count and a step,
    // as in "7 name T 5 0.5". A negative index, the end of the text or an unreadable field ends
    // the list, and the sounds taken so far are kept.
    while (read_int_token(list, i) && i >= 0) {
        trace(engine, "\n%d", static_cast<int>(i));
        if (!read_word_token(list, name, sizeof name) ||
            !read_word_token(list, kind, sizeof kind)) {
            break;
        }
        const int entries = engine.sound.package_entry_limit;
        bool listed = i < entries;
        std::int32_t count = 0;
        float step = 0.0f;
        if (std::strcmp(kind, "T") == 0 &&
            !(read_int_token(list, count) && read_float_token(list, step))) {
            break;
        }
        // Checked only after the fields of a T record have been consumed, so that continue resumes
        // at the next record's index and not in the middle of this one.
        if (!listed) {
            std::fprintf(stderr, "%s: sound %d is beyond the package's %d entries\n", program_name,
                         static_cast<int>(i), entries);
            continue;
        }
        // The whole field is written: the package file holds it byte for byte.
        std::memset(package.names[i], 0, package_name_size);
        std::memcpy(package.names[i], name, std::strlen(name));
        if (std::strcmp(kind, "N") == 0) {
            package.kinds[i] = sound_kind_n;
        } else if (std::strcmp(kind, "T") == 0) {
            package.kinds[i] = sound_kind_t;
            // A periods setting above 0 replaces the list's count in the directory, so a package
            // file saved from it carries the setting as well.
            std::int32_t periods = engine.settings.periods;
            package.repeat_counts[i] = static_cast<std::uint8_t>(periods > 0 ? periods : count);
            package.steps[i] = step;
        }
        // When an index is listed twice, the later record takes over the entry; the earlier
        // samples stay in the store with no entry pointing at them.
        package_sound(engine, packed, store.get(), i, name);
        trace(engine, "\nTOP = %d", static_cast<int>(package.top));
    }
    // What is left of the file above the samples: the store is zero past its top.
    const auto used = 2 * static_cast<std::size_t>(package.top);
    // If the file took 5000 bytes and the samples end at byte 4000, bytes 4000 to 4999 are
    // cleared. When the samples cover the whole file there is nothing to clear, and the test also
    // keeps the subtraction from wrapping.
    if (packed.room_fd >= 0 && packed.file_size > used) {
        std::memset(reinterpret_cast<char*>(store.get()) + used, 0, packed.file_size - used);
    }
    package.entry_count = engine.sound.package_entry_limit;
    package.store = std::move(store);
    // The list is handed over rewound, so the caller can read it again from its first token
    // without opening the file a second time.
    if (sound_list != nullptr) {
        list.rewind();
        *sound_list = std::move(list);
    }
    // Comes after the names and entry_count are final, and before package_ready announces the
    // package.
    index_package(engine);
    engine.sound.package_ready = 1;

    // A failed save is only reported: the package in memory is complete and the build still
    // succeeds.
    if (engine.sound.save_package && !write_package(engine, engine.sound.package_out_path)) {
        std::fprintf(stderr, "%s: cannot write the package file \"%s\"\n", program_name,
                     engine.sound.package_out_path);
    }
    return true;
}

// Writes the directory, a four-byte sample count and then the samples up to the top, the layout
// that read_package expects.
bool write_package(const SpeechEngine& engine, const char* path) {
    const SoundPackage& package = engine.sound.package;
    if (engine.sound.package_entry_limit > package_entries) {
        return false;  // the file's directory has room for the original entries only
    }
    FileReplacement file;
    if (!begin_file_replacement(file, voice_path(engine.voice_folder, path).c_str())) {
        return false;
    }
    // Keeps the count within the store actually held, so the write below cannot run past its end.
    std::int32_t samples = std::clamp(package.top, 0, engine.sound.package_store_size);
    std::vector<std::uint8_t> image = directory_image(package);
    std::uint8_t count[4];
    write_le32(count, static_cast<std::uint32_t>(samples));
    auto bytes = [](const void* data, std::size_t size) {
        return std::string_view(static_cast<const char*>(data), size);
    };
    // The chain stops at the first failed write, so the commit is reached only when all three
    // pieces have been written in full.
    return write_all_bytes(file.fd, bytes(image.data(), image.size())) &&
           write_all_bytes(file.fd, bytes(count, 4)) &&
           write_all_bytes(
               file.fd, bytes(package.store.get(), 2 * static_cast<std::size_t>(samples))) &&
           commit_file_replacement(file);
}

// Reads and checks everything in local buffers first and touches the engine's directory and store
// only when no check is left to fail. A refused file therefore costs only the ready flag.
bool read_package(SpeechEngine& engine, const char* path) {
    File file(
        open_voice_file(voice_path(engine.voice_folder, path).c_str(), voice_package_size_limit));
    if (!file) {
        forget_package(engine, "cannot open the package file", path);
        return false;
    }
    // Stays -1 when the seek fails, which the test below treats like a file that is too short.
    long file_size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        file_size = std::ftell(file.get());
        std::rewind(file.get());
    }
    // The four extra bytes are the sample count that follows the directory.
    std::vector<std::uint8_t> image(at::image_size + 4);
    if (file_size < 0 || std::fread(image.data(), 1, image.size(), file.get()) != image.size()) {
        forget_package(engine, "the package file is shorter than its directory", path);
        return false;
    }
    std::int32_t samples = static_cast<std::int32_t>(read_le32(image.data() + at::sample_count));
    // Whole samples that the file can hold after its directory and count: 1001 bytes there give
    // room for 500. The count is compared with this before the allocation, so a false one cannot
    // request memory the file could never fill.
    std::int64_t sample_room = (static_cast<std::int64_t>(file_size) - static_cast<std::int64_t>(at::samples)) / 2;
    if (samples < 0 || samples > sample_room) {
        forget_package(engine, "the package file is shorter than its sample count", path);
        return false;
    }
    if (!entries_inside_store(image.data(), samples)) {
        forget_package(engine, "the package file's entries lie outside its samples", path);
        return false;
    }
    // nothrow turns a failed allocation into a null pointer that is reported like a failed read. A
    // count of 0 passes: the array is empty but not null, and fread returns the 0 expected.
    std::unique_ptr<std::int16_t[]> store(new (std::nothrow) std::int16_t[static_cast<std::size_t>(samples)]);
    if (!store ||
        std::fread(store.get(), 2, static_cast<std::size_t>(samples), file.get()) != static_cast<std::size_t>(samples)) {
        forget_package(engine, "cannot read the samples of the package file", path);
        return false;
    }

    SoundPackage& package = engine.sound.package;
    // The top taken here from the directory is replaced below by the checked sample count, so the
    // two cannot disagree.
    take_directory(package, image.data());
    for (int i = 0; i < 75; ++i) {
        // The precision limits printing to the field, since a name from the file may fill it
        // without a closing zero.
        trace(engine, "\n%.*s", package_name_size, package.names[i]);
    }
    package.top = samples;
    trace(engine, "\nPaket_vruh = %d", static_cast<int>(samples));
    package.store = std::move(store);
    // The store is exactly as long as the count against which entries_inside_store checked the
    // entries, with no spare room above the top as a built package may have.
    engine.sound.package_store_size = samples;
    // The store's address means nothing outside this process; 0 keeps the trace reproducible.
    trace(engine, "\nPaket.Mnogo_Zapisi - %d", 0);
    trace(engine, "\nProchetoh Paket");
    index_package(engine);
    engine.sound.package_ready = 1;
    return true;
}

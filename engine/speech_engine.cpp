#include "engine/speech_engine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "platform/program_name.h"

namespace {

// Zeroes bytes without touching their whole pages: those are given back to the system, which
// maps zeroed ones in only where they are written. An output buffer holds 2 MB, of which an
// utterance writes about half, and every page touched costs a fault.
void zero_untouched(void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = start + bytes;
    const std::uintptr_t first_page = (start + page - 1) / page * page;
    const std::uintptr_t end_page = end / page * page;
    if (end_page <= first_page ||
        ::madvise(reinterpret_cast<void*>(first_page), end_page - first_page, MADV_DONTNEED) != 0) {
        std::memset(data, 0, bytes);
        return;
    }
    std::memset(data, 0, first_page - start);
    std::memset(reinterpret_cast<void*>(end_page), 0, end - end_page);
}

// The pages wholly inside bytes mapped writable now, as a write to each would map them; a
// system that cannot leaves them to be mapped as they are written.
void map_pages_in(void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first_page = (start + page - 1) / page * page;
    const std::uintptr_t end_page = (start + bytes) / page * page;
    if (end_page > first_page) {
        ::madvise(reinterpret_cast<void*>(first_page), end_page - first_page, MADV_POPULATE_WRITE);
    }
}

// Zeroed on allocation so that a buffer never hands out stale memory.
std::unique_ptr<std::int16_t[]> allocate_samples(std::int32_t count) {
    const auto length = static_cast<std::size_t>(count);
    std::unique_ptr<std::int16_t[]> samples(new (std::nothrow) std::int16_t[length]);
    if (samples) {
        zero_untouched(samples.get(), length * sizeof(std::int16_t));
    }
    return samples;
}

}  // namespace

SpeechEngine::SpeechEngine(std::FILE* trace_to, const char* folder) : trace(trace_to) {
    set_voice_folder(*this, folder);
    wav_header = pcm_wav_header(22050, 1, 0);  // in force when "wavhdr.wav" is missing
    load_wav_header(*this, "wavhdr.wav");
}

void* SpeechEngine::operator new(std::size_t size) {
    void* data = ::operator new(size);
    map_pages_in(data, size);
    return data;
}

void SpeechEngine::operator delete(void* data) {
    ::operator delete(data);
}

SpeechEngine::~SpeechEngine() {
    release_buffers(*this);
    sound.package.store.reset();
}

bool set_voice_folder(SpeechEngine& engine, const char* folder) {
    std::size_t length = folder == nullptr ? 0 : std::strlen(folder);
    if (length >= voice_folder_size) {
        return false;
    }
    std::memcpy(engine.voice_folder, folder == nullptr ? "" : folder, length);
    engine.voice_folder[length] = '\0';
    return true;
}

void share_voice(const SpeechEngine& loaded, SpeechEngine& engine) {
    share_voice_tables(loaded, engine);
    engine.wav_header = loaded.wav_header;
    engine.reports = loaded.reports;
}

void share_voice_tables(const SpeechEngine& loaded, SpeechEngine& engine) {
    engine.text = loaded.text;
    engine.sound = loaded.sound;
    engine.settings = loaded.settings;
    set_voice_folder(engine, loaded.voice_folder);
}

void load_wav_header(SpeechEngine& engine, const char* path) {
    trace(engine, "\nZaredi_WAV_HDR - %s", path);
    const VoiceFile file =
        open_voice_fd(voice_path(engine.voice_folder, path).c_str(), voice_sound_size_limit);
    if (file.fd < 0) {
        return;
    }
    // A short file replaces only the bytes it has.
    std::uint8_t bytes[wav_header_size];
    std::size_t got = read_fully(file.fd, bytes, sizeof bytes);
    std::memcpy(engine.wav_header.bytes, bytes, got);
    ::close(file.fd);
}

void allocate_buffers(SpeechEngine& engine) {
    if (!engine.buffers.samples) {
        // At least the lead samples that reset_output clears and the header covers.
        std::int32_t length = std::max(engine.settings.output_length, lead_samples);
        engine.buffers.samples = allocate_samples(length);
        engine.buffers.buffer_output_length = engine.buffers.samples ? length : 0;
        if (!engine.buffers.samples) {
            std::fprintf(stderr, "%s: cannot allocate %d output samples; nothing can be spoken\n",
                         program_name, static_cast<int>(length));
        }
    }
    bool work_allocated = true;
    for (const auto& buffer : engine.buffers.work_buffers) {
        work_allocated = work_allocated && buffer;
    }
    if (!work_allocated) {
        std::int32_t length = engine.settings.work_length < 0 ? 0 : engine.settings.work_length;
        bool ok = true;
        for (auto& buffer : engine.buffers.work_buffers) {
            buffer = allocate_samples(length);
            ok = ok && buffer;
        }
        if (!ok) {
            for (auto& buffer : engine.buffers.work_buffers) {
                buffer.reset();
            }
            std::fprintf(stderr,
                         "%s: cannot allocate work buffers of %d samples; sounds are not "
                         "resampled or joined\n",
                         program_name, static_cast<int>(length));
        }
        engine.buffers.buffer_work_length = ok ? length : 0;
    }
}

void reset_output(SpeechEngine& engine) {
    engine.buffers.write_pos = lead_samples;
    if (engine.buffers.samples) {
        std::memset(engine.buffers.samples.get(), 0, lead_samples * sizeof(std::int16_t));
    }
}

void release_buffers(SpeechEngine& engine) {
    engine.buffers.samples.reset();
    engine.buffers.buffer_output_length = 0;
    for (auto& buffer : engine.buffers.work_buffers) {
        buffer.reset();
    }
    engine.buffers.buffer_work_length = 0;
}

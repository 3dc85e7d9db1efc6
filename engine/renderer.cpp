#include "engine/renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/sound_table.h"
#include "engine/stress_sound.h"
#include "engine/timbre.h"
#include "engine/transition.h"
#include "engine/voice_path.h"
#include "platform/program_name.h"
#include "platform/sound_output.h"

namespace {

const SoundEntry* table_row(const SpeechEngine& engine, SoundCode code) {
    return code >= 0 && code < engine.sound.sound_rows ? &engine.sound.sound_table[code] : nullptr;
}

SoundCode plan_code(const SpeechEngine& engine, int i) {
    return i < plan_capacity ? engine.buffers.plan[i] : -1;
}

std::int32_t truncate_count(double f) {
    if (std::isnan(f)) {
        return 0;
    }
    using limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(
        std::clamp(f, static_cast<double>(limits::min()), static_cast<double>(limits::max())));
}

bool write_all(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t done = ::write(fd, p, bytes);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        p += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return true;
}

// The rendered samples that lie inside the buffer.
std::int32_t rendered_samples(const SpeechEngine& engine) {
    return std::clamp(engine.buffers.write_pos, 0, engine.buffers.buffer_output_length);
}

// The period is fetched (and resampled) once; its repetitions copy it. A setting changed
// meanwhile applies from the next sound on.
void append_tonal(SpeechEngine& engine, const SoundEntry& row, int i) {
    const std::int32_t count = tonal_repeat_count(engine, row, stress_length(engine, i));
    if (count <= 0) {
        return;
    }
    std::int16_t* samples = engine.buffers.samples.get();
    const std::int32_t size = engine.buffers.buffer_output_length;
    const std::int32_t start = engine.buffers.write_pos;
    const std::int32_t period = static_cast<std::int32_t>(fetch_sound(
        engine, row, static_cast<std::uint32_t>(start), samples, static_cast<std::uint32_t>(size)));
    mix_reduced_origin(engine, i, samples + start, static_cast<std::uint32_t>(period));
    apply_gain(samples + start, static_cast<std::uint32_t>(period), stress_gain(engine, i));
    engine.buffers.write_pos += period;
    for (std::int32_t k = 1; k < count && period > 0; ++k) {
        const std::int32_t copied = std::min(period, size - engine.buffers.write_pos);
        if (copied == 0) {
            break;  // the buffer is full: further periods add nothing
        }
        std::memcpy(samples + engine.buffers.write_pos, samples + start,
                    static_cast<std::size_t>(copied) * 2);
        engine.buffers.write_pos += copied;
    }
}

bool plan_ended(const SpeechEngine& engine, int i) {
    return plan_code(engine, i) < 0;
}

// True when what began at `before` reached the buffer's end while something was rendered
// ahead of it in this part: it is taken back, to begin the next part.
bool take_back_at_end(SpeechEngine& engine, std::int32_t before) {
    if (engine.buffers.write_pos < engine.buffers.buffer_output_length || before <= lead_samples) {
        return false;
    }
    engine.buffers.write_pos = before;
    return true;
}

// Renders the plan from sound `first` until it ends or the buffer is full, and returns the
// first sound left for the next part. A sound larger than the whole buffer is cut.
int render_part(SpeechEngine& engine, int first) {
    int i = first;
    for (; !plan_ended(engine, i); ++i) {
        const SoundEntry* row = table_row(engine, engine.buffers.plan[i]);
        if (!row) {
            continue;  // beyond the sound table: no sound
        }
        const std::int32_t before_sound = engine.buffers.write_pos;
        if (row->kind == sound_kind_n) {
            engine.buffers.write_pos += static_cast<std::int32_t>(
                fetch_sound_raw(engine, *row, static_cast<std::uint32_t>(engine.buffers.write_pos),
                                engine.buffers.samples.get(),
                                static_cast<std::uint32_t>(engine.buffers.buffer_output_length)));
        } else if (row->kind == sound_kind_t) {
            append_tonal(engine, *row, i);
        }
        if (take_back_at_end(engine, before_sound)) {
            return i;
        }
        const SoundEntry* next = table_row(engine, plan_code(engine, i + 1));
        if (row->kind == sound_kind_t && next && next->kind == sound_kind_t) {
            const std::int32_t before_transition = engine.buffers.write_pos;
            insert_transition(engine, i);
            if (take_back_at_end(engine, before_transition)) {
                return i + 1;  // the next part starts with the next sound, not joined to it
            }
        }
    }
    return i;
}

}  // namespace

std::int32_t tonal_repeat_count(const SpeechEngine& engine, const SoundEntry& row, double length) {
    const std::int32_t periods = engine.settings.periods;
    double f = periods > 0 ? static_cast<double>(periods) : static_cast<double>(row.repeat_count);
    if (engine.settings.speed_on) {
        f = f * static_cast<double>(static_cast<float>(engine.settings.speed_factor));
    }
    const float factor = engine.settings.timbre_factor;
    if (engine.settings.timbre_on && timbre_factor_usable(factor)) {
        if (factor > 1.0f) {
            f = f / static_cast<double>(factor);
        } else if (factor < 1.0f) {
            f = f *
                static_cast<double>(1.0f / factor);  // the reciprocal in the factor's own precision
        }
    }
    if (length != 1.0) {
        f = f * length;
    }
    const std::int32_t count = truncate_count(f);
    return count == 0 ? 1 : count;
}

void render_plan(SpeechEngine& engine) {
    if (!engine.buffers.samples) {
        return;
    }
    engine.buffers.write_pos = rendered_samples(engine);
    int next = 0;
    while (true) {
        next = render_part(engine, next);
        if (engine.settings.write_wav) {
            write_wav_file(engine);
        }
        if (engine.settings.play) {
            play_output(engine);
        }
        if (plan_ended(engine, next)) {
            return;
        }
        reset_output(engine);
    }
}

bool write_wav_file(SpeechEngine& engine) {
    const std::int32_t count = engine.buffers.samples ? rendered_samples(engine) : 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * 2;
    set_wav_sizes(engine.wav_header, bytes);
    int fd = ::open(voice_path(engine.voice_folder, engine.settings.output_path).c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write_all(fd, engine.wav_header.bytes, wav_header_size) &&
              write_all(fd, engine.buffers.samples.get(), bytes);
    int error = errno;
    if (fd >= 0) {
        ok = ::close(fd) == 0 && ok;
    }
    // Said once, not for every utterance; a later success re-arms the warning.
    if (!ok && !engine.settings.wav_write_warned) {
        std::fprintf(stderr, "%s: cannot write the WAV file \"%s\": %s\n", program_name,
                     engine.settings.output_path, std::strerror(error));
    }
    engine.settings.wav_write_warned = !ok;
    return ok;
}

void play_output(SpeechEngine& engine) {
    const std::int32_t count = engine.buffers.samples ? rendered_samples(engine) : 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * 2;
    if (bytes < wav_header_size) {
        return;  // not even the header's room
    }
    set_wav_sizes(engine.wav_header, bytes - wav_header_size);
    std::memcpy(engine.buffers.samples.get(), engine.wav_header.bytes, wav_header_size);
    if (engine.sound_output) {
        engine.sound_output->play(
            reinterpret_cast<const std::uint8_t*>(engine.buffers.samples.get()), bytes);
    }
}

#include "platform/alsa/alsa_sound_output.h"
#include "platform/program_name.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/wav_header.h"

namespace {

// ALSA's own diagnostics would clutter the terminal; we report what matters ourselves.
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

constexpr std::size_t chunk_frames = 512;
constexpr unsigned latency_us = 100000;  // bounds the wait in a drain
constexpr int room_wait_ms = 5;          // how soon a stop() is heard while the device is full

}  // namespace

AlsaSoundOutput::AlsaSoundOutput(const char* device) : device_(device) {
    snd_lib_error_set_handler(silent_alsa_errors);
}

AlsaSoundOutput::~AlsaSoundOutput() {
    stop();
    std::lock_guard<std::mutex> lock(play_mutex_);
    close_device();
}

void AlsaSoundOutput::warn_once(const char* what, int error) {
    if (!warned_) {
        std::fprintf(stderr, "%s: %s (ALSA \"%s\": %s); speech is not played\n", program_name, what,
                     device_, snd_strerror(error));
        warned_ = true;
    }
}

bool AlsaSoundOutput::open_device(unsigned rate, unsigned channels) {
    if (pcm_ && rate == rate_ && channels == channels_ && snd_pcm_prepare(pcm_) == 0) {
        return true;
    }
    close_device();
    int error = snd_pcm_open(&pcm_, device_, SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0) {
        pcm_ = nullptr;
        warn_once("no sound device", error);
        return false;
    }
    error = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                               rate, 1, latency_us);
    if (error < 0) {
        warn_once("the sound device refuses the format", error);
        close_device();
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    return true;
}

void AlsaSoundOutput::close_device() {
    if (pcm_) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
}

// A blocking write would not hear stop() until the device had room for the whole chunk, so the
// writes do not block and the room is waited for in short steps.
void AlsaSoundOutput::write_frames(const std::uint8_t* data, std::size_t frames,
                                   unsigned channels) {
    const std::size_t frame_bytes = 2 * static_cast<std::size_t>(channels);
    snd_pcm_nonblock(pcm_, 1);
    while (frames > 0 && !stop_requested_) {
        snd_pcm_sframes_t done = snd_pcm_writei(pcm_, data, std::min(frames, chunk_frames));
        if (done == -EAGAIN) {
            snd_pcm_wait(pcm_, room_wait_ms);
            continue;
        }
        if (done < 0) {
            if (snd_pcm_recover(pcm_, static_cast<int>(done), 1) < 0) {
                break;
            }
            continue;
        }
        data += static_cast<std::size_t>(done) * frame_bytes;
        frames -= static_cast<std::size_t>(done);
    }
    snd_pcm_nonblock(pcm_, 0);
}

// A blocking drain would not hear stop(), so the drain runs without blocking and is watched in
// short steps; a device that drains for longer than its buffer could hold gets a blocking one.
void AlsaSoundOutput::finish_playback() {
    if (!stop_requested_) {
        snd_pcm_nonblock(pcm_, 1);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::microseconds(2 * latency_us);
        int error = snd_pcm_drain(pcm_);
        while (error == -EAGAIN && snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING &&
               !stop_requested_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        snd_pcm_nonblock(pcm_, 0);
    }
    if (stop_requested_) {
        snd_pcm_drop(pcm_);
    } else if (snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING) {
        snd_pcm_drain(pcm_);
    }
}

void AlsaSoundOutput::play(const std::uint8_t* wav_image, std::size_t bytes) {
    stop();  // a new playback ends the one still playing
    std::lock_guard<std::mutex> lock(play_mutex_);
    if (!wav_image || bytes < wav_header_size || std::memcmp(wav_image, "RIFF", 4) != 0) {
        return;
    }
    const unsigned channels = read_le16(wav_image + wav_channels_offset);
    const unsigned rate = read_le32(wav_image + wav_rate_offset);
    const unsigned bits = read_le16(wav_image + wav_bits_offset);
    if (bits != 16 || channels == 0 || rate == 0) {
        std::fprintf(stderr, "%s: cannot play %u-bit sound with %u channels at %u Hz\n",
                     program_name, bits, channels, rate);
        return;
    }
    const std::size_t data_bytes =
        std::min<std::size_t>(read_le32(wav_image + wav_data_size_offset), bytes - wav_header_size);
    {
        std::lock_guard<std::mutex> state(state_mutex_);
        stop_requested_ = false;
        playing_ = true;
    }
    if (open_device(rate, channels)) {
        write_frames(wav_image + wav_header_size, data_bytes / (2 * channels), channels);
        finish_playback();
    }
    std::lock_guard<std::mutex> state(state_mutex_);
    playing_ = false;
}

void AlsaSoundOutput::stop() {
    std::lock_guard<std::mutex> state(state_mutex_);
    if (playing_) {
        stop_requested_ = true;
    }
}

/*
 * Takes each rendered WAV image, scales its 16-bit samples by the message's gain and passes them
 * to one of two sinks: audio events sent in chunks through the ProtocolOutput, or, once use_alsa
 * has been called, a rebuilt WAV image for the device. start_message has to come before a
 * message's first play, because it sets the gain, arms the one-shot callback and clears the stop
 * flag. That flag, set by stop from another thread, holds until the next start_message, so later
 * parts of a stopped message are dropped too.
 */
#include "app/sd_kivo/module_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/sd_kivo/protocol_output.h"
#include "platform/device_sound_output.h"
#include "platform/wav_header.h"

namespace {

// The image's first 44 samples are the header and silence that no render writes.
constexpr std::size_t skipped_bytes = 88;
// Frames of one audio event: small enough that a stop is seen at once between them.
constexpr std::size_t server_chunk_frames = 2048;

}  // namespace

ModuleAudio::ModuleAudio(ProtocolOutput& server) : server_(server) {}

ModuleAudio::~ModuleAudio() = default;

// Replaces the pointer that play() reads without a lock, so the speaking thread must be idle;
// Session waits for that before it handles AUDIO.
void ModuleAudio::use_alsa(const std::string& device) {
    alsa_ = std::make_unique<DeviceSoundOutput>(device);
}

void ModuleAudio::start_message(float gain, std::function<void()> before_first_sound) {
    gain_ = gain;
    before_first_sound_ = std::move(before_first_sound);
    // This also wipes a stop that came just before. ModuleSpeaker tests its own stop_ right after
    // this call, so such a stop still ends the message.
    stop_requested_ = false;
}

void ModuleAudio::play(const std::uint8_t* wav_image, std::size_t bytes) {
    if (stop_requested_ || wav_image == nullptr || bytes <= skipped_bytes ||
        std::memcmp(wav_image, "RIFF", 4) != 0 || read_le16(wav_image + wav_bits_offset) != 16) {
        return;
    }
    const unsigned channels = read_le16(wav_image + wav_channels_offset);
    const unsigned rate = read_le32(wav_image + wav_rate_offset);
    if (channels == 0 || rate == 0) {
        return;
    }
    // A mono image of 1088 bytes gives (1088 - 88) / 2 = 500 frames, a stereo one 250; an
    // incomplete last frame is dropped.
    const std::size_t frames = (bytes - skipped_bytes) / (2 * std::size_t{channels});
    scaled_.resize(frames * channels);
    for (std::size_t i = 0; i < scaled_.size(); ++i) {
        const std::uint8_t* p = wav_image + skipped_bytes + 2 * i;
        const auto sample = static_cast<std::int16_t>(read_le16(p));
        const float value = std::round(static_cast<float>(sample) * gain_);
        // Clamped before the cast, which is undefined for a float out of range: 30000 at gain 1.5
        // is 45000 and becomes 32767.
        scaled_[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    if (before_first_sound_) {
        before_first_sound_();
        before_first_sound_ = nullptr;
    }
    if (alsa_) {
        play_on_alsa(scaled_.data(), frames, channels, rate);
    } else {
        send_to_server(scaled_.data(), frames, channels, rate);
    }
}

void ModuleAudio::send_to_server(const std::int16_t* samples, std::size_t frames,
                                 unsigned channels, unsigned rate) {
    for (std::size_t at = 0; at < frames && !stop_requested_; at += server_chunk_frames) {
        const std::size_t count = std::min(server_chunk_frames, frames - at);
        if (!server_.send_audio(samples + at * channels, count, channels, rate)) {
            return;
        }
    }
}

void ModuleAudio::play_on_alsa(const std::int16_t* samples, std::size_t frames,
                               unsigned channels, unsigned rate) {
    const auto data_bytes = static_cast<std::uint32_t>(frames * channels * 2);
    const WavHeader header = pcm_wav_header(rate, static_cast<std::uint16_t>(channels), data_bytes);
    image_.assign(header.bytes, header.bytes + wav_header_size);
    image_.resize(wav_header_size + data_bytes);
    std::memcpy(image_.data() + wav_header_size, samples, data_bytes);
    // Raised before the stop flag is tested, while stop() sets its flag before it looks at this
    // one. Whatever the timing, either the playback is skipped here or stop() sees it and asks the
    // device to end it.
    in_device_play_ = true;
    if (!stop_requested_) {
        alsa_->play(image_.data(), image_.size());
    }
    in_device_play_ = false;
}

void ModuleAudio::stop() {
    stop_requested_ = true;
    if (!alsa_) {
        return;
    }
    // A playback may be just starting and miss a single request: keep asking while the
    // speaking thread is inside one (each ask is cheap; a stopped playback returns at once).
    for (int i = 0; i < 200 && in_device_play_; ++i) {
        alsa_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

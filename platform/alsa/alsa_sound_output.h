#pragma once
// SoundOutput over ALSA's "default" PCM (libasound; PipeWire and PulseAudio desktops route it).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/sound_output.h"

struct _snd_pcm;

class AlsaSoundOutput : public SoundOutput {
public:
    explicit AlsaSoundOutput(const char* device = "default");
    ~AlsaSoundOutput() override;
    AlsaSoundOutput(const AlsaSoundOutput&) = delete;
    AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

    // Plays a 16-bit PCM WAV image at its header's rate and channel count and returns when
    // the last sample has been played. Without a sound device nothing is played and one
    // warning goes to standard error the first time.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;
    void stop() override;

    // True once a playback could not reach the sound device; ask on the playing thread.
    bool device_failed() const { return warned_; }

private:
    bool open_device(unsigned rate, unsigned channels);
    void close_device();
    void finish_playback();
    void write_frames(const std::uint8_t* data, std::size_t frames, unsigned channels);
    void warn_once(const char* what, int error);

    const char* device_;
    std::mutex play_mutex_;  // one playback at a time
    _snd_pcm* pcm_ = nullptr;
    unsigned rate_ = 0;
    unsigned channels_ = 0;
    bool warned_ = false;

    std::mutex state_mutex_;
    bool playing_ = false;
    std::atomic<bool> stop_requested_{false};
};

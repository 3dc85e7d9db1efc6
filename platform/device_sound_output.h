#pragma once
// The sound device as a SoundOutput. The player itself (platform/alsa/, which brings
// libasound) is the module alsa.so (platform/program_module.h), loaded at the first playback,
// so that a run that only writes files or prints never loads ALSA.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/sound_output.h"

class DeviceSoundOutput : public SoundOutput {
public:
    explicit DeviceSoundOutput(std::string device = "default");
    ~DeviceSoundOutput() override;
    DeviceSoundOutput(const DeviceSoundOutput&) = delete;
    DeviceSoundOutput& operator=(const DeviceSoundOutput&) = delete;

    // Without the module or a sound device nothing is played, and one warning goes to
    // standard error the first time.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;
    void stop() override;

    // True once a playback could not reach the sound device; ask on the playing thread.
    bool device_failed() const;

private:
    SoundOutput* player();

    std::string device_;
    std::mutex open_mutex_;
    std::atomic<SoundOutput*> player_{nullptr};
    bool module_failed_ = false;
};

// The module's table: its entry point returns one, and the name of the entry point changes
// whenever the table does.
struct SoundDevices {
    // Plays on the ALSA device of that name; its warnings start with program (program_name).
    SoundOutput* (*open)(const char* device, const char* program);
    bool (*device_failed)(const SoundOutput& output);
    void (*close)(SoundOutput* output);
};

inline constexpr char sound_devices_module[] = "alsa.so";
inline constexpr char sound_devices_entry[] = "kivo_sound_devices_1";

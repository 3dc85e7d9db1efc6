#pragma once
// Where the module's speech goes: to the server as audio events (server-side audio) or to
// an ALSA device of its own. It is the engine's sound output, so every rendered part
// passes through play() on the speaking thread, with the message's volume applied.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_output.h"

class DeviceSoundOutput;
class ProtocolOutput;

class ModuleAudio : public SoundOutput {
public:
    explicit ModuleAudio(ProtocolOutput& server);
    ~ModuleAudio() override;
    ModuleAudio(const ModuleAudio&) = delete;
    ModuleAudio& operator=(const ModuleAudio&) = delete;

    // From now on speech is played on this ALSA device instead of being sent to the server.
    void use_alsa(const std::string& device);
    bool through_server() const { return alsa_ == nullptr; }

    // Before each message, on the speaking thread: its gain, what to do right before its
    // first sound leaves (the BEGIN event), and no stop pending.
    void start_message(float gain, std::function<void()> before_first_sound);

    // Sends or plays the image's samples after its header and the 22 silent samples
    // that follow it. Returns at once after a stop; with ALSA, when the sound has played.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;

    // Any thread: the message's sound ends now and nothing more of it is sent or played.
    void stop() override;
    bool stopped() const { return stop_requested_; }

private:
    void send_to_server(const std::int16_t* samples, std::size_t frames, unsigned channels,
                        unsigned rate);
    void play_on_alsa(const std::int16_t* samples, std::size_t frames, unsigned channels,
                      unsigned rate);

    ProtocolOutput& server_;
    std::unique_ptr<DeviceSoundOutput> alsa_;
    float gain_ = 1.0f;
    std::function<void()> before_first_sound_;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> in_device_play_{false};
    std::vector<std::int16_t> scaled_;
    std::vector<std::uint8_t> image_;
};

#pragma once
// The blocking sound player the engine plays its renders through.

#include <cstddef>
#include <cstdint>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays a complete in-memory WAV image (44-byte header, then 16-bit PCM) and returns
    // when playback has ended or stop() was called. A new playback first stops any sound
    // still playing.
    virtual void play(const std::uint8_t* wav_image, std::size_t bytes) = 0;
    // Ends the current playback early; may be called from any thread.
    virtual void stop() = 0;
};

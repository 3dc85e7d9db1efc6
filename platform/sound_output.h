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
    // While a render goes on: its samples from index 0 up to count are rendered for good and
    // will be the first of the image that play() is given at the render's end. An output that
    // can start on them early (a file being written) may; a player waits for play().
    virtual void rendered_so_far(const std::int16_t* samples, std::size_t count) {
        static_cast<void>(samples);
        static_cast<void>(count);
    }
    // Ends the current playback early; may be called from any thread.
    virtual void stop() = 0;
};

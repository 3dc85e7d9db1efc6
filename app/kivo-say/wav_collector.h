#pragma once
// Gathers the speech of many utterances into one WAV file. It is the engine's sound output:
// every played image, one for each part of each render, adds its rendered samples.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/speech_engine.h"
#include "platform/sound_output.h"

class WavCollector : public SoundOutput {
public:
    // Keeps the image's samples from sample index 44 on: its first 88 bytes are the header
    // and the buffer's samples 22 to 43, which the header does not cover and nothing renders.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;
    void stop() override {}

    // Writes header (with its sizes set) and every sample kept; false when that fails. The
    // file appears complete or not at all.
    bool write(const std::filesystem::path& path, WavHeader header) const;

private:
    std::vector<std::int16_t> samples_;
};

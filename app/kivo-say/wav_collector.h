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
    // Keeps the image's samples from index lead_samples on: the bytes before them are the
    // header and the silent lead samples it does not cover, which nothing renders.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;
    void stop() override {}

    // Writes header (with its sizes set) and every sample kept; false when that fails. The
    // file appears complete or not at all.
    bool write(const std::filesystem::path& path, WavHeader header) const;

private:
    std::vector<std::int16_t> samples_;
};

#pragma once
// Gathers the rendered samples of many utterances into one WAV file.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/speech_engine.h"

class WavCollector {
public:
    // Keeps the samples of the last render, from index 44 up to write_pos.
    void add_render(const SpeechEngine& engine);

    // Writes header (with its sizes set) and every sample kept; false when that fails. The
    // file appears complete or not at all.
    bool write(const std::filesystem::path& path, WavHeader header) const;

    std::size_t sample_count() const { return samples_.size(); }

private:
    std::vector<std::int16_t> samples_;
};

/*
 * Gathers 16-bit samples in memory and writes them as one WAV file. play appends to samples_ in
 * call order; write lays them out behind the caller's header and leaves them in place.
 */
#include "app/kivo-say/wav_collector.h"

#include <cstdio>
#include <system_error>

void WavCollector::play(const std::uint8_t* wav_image, std::size_t bytes) {
    constexpr std::size_t skipped = lead_samples * sizeof(std::int16_t);
    if (wav_image == nullptr || bytes <= skipped) {
        return;
    }
    // Low byte first: 0x34 0x12 becomes 0x1234. An odd last byte is dropped.
    for (std::size_t at = skipped; at + 1 < bytes; at += 2) {
        samples_.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(wav_image[at] | wav_image[at + 1] << 8)));
    }
}

bool WavCollector::write(const std::filesystem::path& path, WavHeader header) const {
    const std::uint64_t data_bytes = static_cast<std::uint64_t>(samples_.size()) * 2;
    // The header's sizes are 32-bit, so a longer recording is refused before any file is created.
    if (data_bytes + wav_riff_size_beyond_data > UINT32_MAX) {
        return false;
    }
    set_wav_sizes(header, static_cast<std::uint32_t>(data_bytes));
    std::vector<std::uint8_t> data(data_bytes);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        std::uint16_t sample = static_cast<std::uint16_t>(samples_[i]);
        data[2 * i] = static_cast<std::uint8_t>(sample);
        data[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    // Written under a neighbouring name and renamed only on success, so a failed write leaves a
    // file already at path untouched.
    std::filesystem::path partial = path;
    partial += ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(header.bytes, 1, wav_header_size, file) == wav_header_size &&
                   std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first so that it runs even after a failed write; it can also report buffered
    // data that did not get out.
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written) {
        std::filesystem::rename(partial, path, error);
    }
    if (!written || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

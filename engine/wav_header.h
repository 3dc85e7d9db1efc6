#pragma once
// The canonical 44-byte RIFF/WAVE PCM header, kept as raw little-endian bytes.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t wav_header_size = 44;
inline constexpr std::size_t wav_riff_size_offset = 4;
inline constexpr std::size_t wav_data_size_offset = 40;

struct WavHeader {
    std::uint8_t bytes[wav_header_size];
};

inline std::uint32_t read_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void write_le32(std::uint8_t* p, std::uint32_t value) {
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
    p[3] = std::uint8_t(value >> 24);
}

inline std::uint32_t wav_data_size(const WavHeader& header) {
    return read_le32(header.bytes + wav_data_size_offset);
}

// Sets the data size and the RIFF size (data size + 36) together, as every output does.
inline void set_wav_sizes(WavHeader& header, std::uint32_t data_bytes) {
    write_le32(header.bytes + wav_data_size_offset, data_bytes);
    write_le32(header.bytes + wav_riff_size_offset, data_bytes + 36);
}

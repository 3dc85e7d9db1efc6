#pragma once
// The canonical 44-byte RIFF/WAVE PCM header, kept as raw little-endian bytes: the format of
// the voice's WAV files and of every image handed to a SoundOutput.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t wav_header_size = 44;
inline constexpr std::size_t wav_riff_size_offset = 4;
inline constexpr std::size_t wav_channels_offset = 22;
inline constexpr std::size_t wav_rate_offset = 24;
inline constexpr std::size_t wav_bits_offset = 34;
inline constexpr std::size_t wav_data_size_offset = 40;
// The RIFF size counts everything after its own field: the header's remaining 36 bytes and
// the data.
inline constexpr std::uint32_t wav_riff_size_beyond_data = wav_header_size - 8;

struct WavHeader {
    std::uint8_t bytes[wav_header_size];
};

inline std::uint16_t read_le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t read_le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

inline void write_le32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t wav_data_size(const WavHeader& header) {
    return read_le32(header.bytes + wav_data_size_offset);
}

// A header the engine can adopt from a sound file for its output: "RIFF"/"WAVE", a 16-byte
// PCM format chunk, one or two channels of 16-bit samples at 1,000 to 192,000 Hz with the
// matching block alignment and byte rate, then "data".
inline bool is_pcm16_header(const WavHeader& header) {
    const std::uint8_t* p = header.bytes;
    const auto tag = [p](std::size_t at, const char* text) {
        return p[at] == text[0] && p[at + 1] == text[1] && p[at + 2] == text[2] &&
               p[at + 3] == text[3];
    };
    const std::uint32_t channels = read_le16(p + wav_channels_offset);
    const std::uint32_t rate = read_le32(p + wav_rate_offset);
    const std::uint32_t align = read_le16(p + 32);
    const std::uint32_t bits = read_le16(p + wav_bits_offset);
    return tag(0, "RIFF") && tag(8, "WAVE") && tag(12, "fmt ") && read_le32(p + 16) == 16 &&
           p[20] == 1 && p[21] == 0 && (channels == 1 || channels == 2) && bits == 16 &&
           align == channels * 2 && rate >= 1000 && rate <= 192000 &&
           read_le32(p + 28) == rate * align && tag(36, "data");
}

// Sets the data size and the RIFF size together, as every output does.
inline void set_wav_sizes(WavHeader& header, std::uint32_t data_bytes) {
    write_le32(header.bytes + wav_data_size_offset, data_bytes);
    write_le32(header.bytes + wav_riff_size_offset, data_bytes + wav_riff_size_beyond_data);
}

// A 16-bit PCM header for data_bytes of samples.
inline WavHeader pcm_wav_header(std::uint32_t rate, std::uint16_t channels,
                                std::uint32_t data_bytes) {
    WavHeader header = {};
    std::uint8_t* p = header.bytes;
    const char tags[] = "RIFF....WAVEfmt ";
    for (int i = 0; i < 16; ++i) {
        p[i] = static_cast<std::uint8_t>(tags[i]);
    }
    write_le32(p + 16, 16);
    p[20] = 1;  // PCM
    p[wav_channels_offset] = static_cast<std::uint8_t>(channels);
    write_le32(p + wav_rate_offset, rate);
    write_le32(p + 28, rate * 2 * channels);
    p[32] = static_cast<std::uint8_t>(2 * channels);  // block alignment
    p[wav_bits_offset] = 16;
    p[36] = 'd';
    p[37] = 'a';
    p[38] = 't';
    p[39] = 'a';
    set_wav_sizes(header, data_bytes);
    return header;
}

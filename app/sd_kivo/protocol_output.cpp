/*
 * Turns replies and audio into bytes on the descriptor, with one mutex held for a whole message so
 * that output from two threads never mixes. Both senders end in write_all, which sets broken_ at
 * the first failed write; after that a send returns false without touching the descriptor. Audio
 * is first built whole in a shared buffer, its samples passing through append_escaped. reply_text
 * stands apart and uses no shared state.
 */
#include "app/sd_kivo/protocol_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/utf8.h"

// The caller must hold mutex_, and it must not be locked again here. One write may take only part
// of the bytes: if 400 of 1000 go out, the loop sends the other 600.
bool ProtocolOutput::write_all(std::string_view bytes) {
    while (!broken_ && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            broken_ = true;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return !broken_;
}

bool ProtocolOutput::send(std::string_view message) {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_all(message);
}

bool ProtocolOutput::broken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return broken_;
}

void append_escaped(std::string& out, const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint8_t escape = 0x7D;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = bytes[i];
        // The escape byte must itself be escaped, or a reader could not tell it from data: 0x0A
        // becomes 0x7D 0x2A, and 0x7D becomes 0x7D 0x5D.
        if (b == '\n' || b == escape) {
            out += static_cast<char>(escape);
            out += static_cast<char>(b ^ 0x20);
        } else {
            out += static_cast<char>(b);
        }
    }
}

bool ProtocolOutput::send_audio(const std::int16_t* samples, std::size_t frames,
                                unsigned channels, unsigned rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t count = frames * channels;
    scratch_.clear();
    scratch_ += "705-bits=16\n705-num_channels=" + std::to_string(channels) +
                "\n705-sample_rate=" + std::to_string(rate) +
                "\n705-num_samples=" + std::to_string(frames) + "\n705-big_endian=0\n705-AUDIO";
    scratch_ += '\0';
    for (std::size_t i = 0; i < count; ++i) {
        // Shifting the unsigned value gives the low byte first on any host: -2 is 0xFFFE and goes
        // out as FE FF.
        const auto value = static_cast<std::uint16_t>(samples[i]);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                       static_cast<std::uint8_t>(value >> 8)};
        append_escaped(scratch_, bytes, 2);
    }
    scratch_ += "\n705 AUDIO\n";
    return write_all(scratch_);
}

std::string reply_text(std::string_view bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = utf8_sequence_length(bytes, at);
        const auto first = static_cast<unsigned char>(bytes[at]);
        // Only one byte is skipped, so decoding starts afresh at the next one: "a", a line end and
        // "b" give "a?b".
        if (length == 0 || first < 0x20 || first == 0x7F) {
            out += '?';
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

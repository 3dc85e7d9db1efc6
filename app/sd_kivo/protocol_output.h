#pragma once
// The module's side of the channel to the server: whole replies and events, one at a time,
// from the reading thread and the speaking thread alike.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class ProtocolOutput {
public:
    explicit ProtocolOutput(int fd) : fd_(fd) {}

    // Writes message (one or more lines, each ended by '\n') as one piece. False once the
    // server is gone.
    bool send(std::string_view message);

    // A 705 AUDIO event: 16-bit little-endian mono or interleaved samples, their bytes
    // escaped so that no line end appears inside them.
    bool send_audio(const std::int16_t* samples, std::size_t frames, unsigned channels,
                    unsigned rate);

    bool broken() const;

private:
    bool write_all(std::string_view bytes);

    int fd_;
    mutable std::mutex mutex_;
    bool broken_ = false;
    std::string scratch_;
};

// The escaping of 705 AUDIO data: every '\n' and 0x7D becomes 0x7D followed by the byte
// with its bit 5 inverted.
void append_escaped(std::string& out, const std::uint8_t* bytes, std::size_t size);

// What a reply line may echo of the client's bytes: valid UTF-8 without control characters;
// every other byte becomes '?', so that no line end or broken character reaches the server.
std::string reply_text(std::string_view bytes);

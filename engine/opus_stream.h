#pragma once
// Ogg Opus of mono speech, encoded with libopus on several threads at once and written as one
// stream, in order, as it is made (a pipe gets its pages as they are ready).
//
//     OpusStreamPtr stream = open_opus_stream(fd, settings, error);  // writes the headers
//     append_opus_samples(*stream, samples, count);                   // as often as needed
//     finish_opus_stream(*stream);                                    // or just destroy it
//
// The speech is cut into pieces of whole 20 ms frames, where a frame is quiet when one comes,
// and each piece is encoded by an encoder of its own. A piece's encoder first takes the frames
// before the piece, whose packets are dropped: so it starts warmed up on the speech, and the
// pieces' packets follow each other as one encoder's would, the seam in a quiet frame. At
// most a few pieces wait at a time, so memory stays flat however long the speech is.
//
// The stream decodes to exactly the samples given: the header's pre-skip drops the encoder's
// lookahead and the last page's granule position the padding of the last frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct OpusSettings {
    int sample_rate = 24000;  // of the samples given: one that opus_takes_rate
    int input_rate = 24000;   // of the speech before any conversion, told to decoders
    int bitrate = 24000;      // bits a second
    int threads = 1;          // encoders working at once
    std::string title;        // UTF-8 tags, left out when empty
    std::string artist;
    std::string album;
};

// Opus encodes 8, 12, 16, 24 and 48 kHz only.
inline bool opus_takes_rate(int rate) {
    return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000;
}

struct OpusStream;
struct OpusStreamEnd {
    void operator()(OpusStream* stream) const;  // stops the encoders; nothing more is written
};
using OpusStreamPtr = std::unique_ptr<OpusStream, OpusStreamEnd>;

// Nothing, with the reason in error, when the settings are not usable or the headers cannot
// be written. fd stays the caller's.
OpusStreamPtr open_opus_stream(int fd, const OpusSettings& settings, std::string& error);
bool append_opus_samples(OpusStream& stream, const std::int16_t* samples, std::size_t count);
// Encodes what is left and writes the last pages.
bool finish_opus_stream(OpusStream& stream);
// Why the stream failed; empty while it has not.
const std::string& opus_stream_error(const OpusStream& stream);

#pragma once
// One WAV file written as the speech is made, in constant memory: the header first, then the
// samples as they come, the header's sizes set at the end.
//
//     WavStream out;
//     if (!open_wav_stream(out, path, engine.wav_header)) -> wav_stream_error(out) says why
//     update_wav_format(out, header);              // optional: the format of the first render
//     append_wav_samples(out, samples, count);     // as often as needed; false once it failed
//     finish_wav_stream(out, engine.wav_header);   // the format of the last sound rendered
//
// Where it goes: "-" is standard output; any other name is opened as platform/output_file.h
// says: a regular file, or a name not yet taken, is written to a new file beside it that
// finish_wav_stream renames over the name, so it appears complete or not at all; a symbolic
// link (/dev/stdout among them) is opened through the kernel, unless another user owns it in a
// sticky folder; a pipe, a FIFO or a device is written directly and never replaced. A file or
// a disk reached directly (standard output sent to a file) gets its header rewritten with the
// sizes at the end; a stream keeps the streaming sizes 0xFFFFFFFF that sox and ffmpeg accept.
//
// Speech of more data than a WAV file's sizes can hold (wav_data_limit) is finished as RF64,
// the WAV of 64-bit sizes that sox, ffmpeg and libsndfile read: its data moves up to make room
// for the larger header, once, at the end. A stream, whose header gives no sizes, stays WAV.
// After any failure, and when a WavStream is destroyed unfinished, the temporary file is
// removed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/output_file.h"
#include "platform/wav_header.h"

// The RIFF size (data + the header's last 36 bytes) must fit 32 bits; data is whole 16-bit samples.
inline constexpr std::uint64_t wav_data_limit = (0xFFFFFFFFull - wav_riff_size_beyond_data) & ~1ull;
inline constexpr std::uint32_t wav_streaming_size = 0xFFFFFFFF;
inline constexpr std::uint64_t rf64_data_limit = 1ull << 62;
inline constexpr std::size_t rf64_header_size = 80;

struct WavStream {
    WavStream() = default;
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;
    ~WavStream();

    int fd = -1;
    WavHeader header = {};  // the format written before the first sample
    bool header_written = false;
    bool own_fd = false;     // false for standard output, which stays open
    bool seekable = false;   // a file or a disk: the header is rewritten at the end
    bool regular = false;    // a regular file: each write's blocks are reserved before it
    std::int64_t start = 0;  // offset of the header in fd
    OutputFile output;       // the named output; unused for standard output
    std::uint64_t data_bytes = 0;
    std::uint64_t data_limit = rf64_data_limit;
    std::uint64_t riff_limit = wav_data_limit;  // beyond it a file is finished as RF64
    int error = 0;          // errno of the first failure
    bool too_long = false;  // the data would pass data_limit
    bool finished = false;
};

// Opens path as described above. The header, with the streaming sizes, is written before
// the first sample (or at the end when there is none), with format or the last update's.
bool open_wav_stream(WavStream& out, const std::string& path, const WavHeader& format);

// The format of the header while nothing has been written yet; a stream keeps the format it
// had when its first samples came.
void update_wav_format(WavStream& out, const WavHeader& format);

// Appends count samples; nothing once a call has failed.
bool append_wav_samples(WavStream& out, const std::int16_t* samples, std::size_t count);

// Writes format's header with the final sizes where it is kept (not on a stream), closes it and
// renames a temporary file into place. On any failure the temporary file is removed.
bool finish_wav_stream(WavStream& out, const WavHeader& format);

// Closes the output and removes the temporary file, if any.
void abandon_wav_stream(WavStream& out);

// Why the stream failed, for a message after the output's name.
std::string wav_stream_error(const WavStream& out);

#pragma once
// One file of speech in the format the user asked for. WAV goes through our own writer
// (wav_stream.h), so its bytes stay what they always were; Ogg Opus through ours
// (opus_stream.h), which encodes on several threads; FLAC, Ogg Vorbis and MP3 go through
// libsndfile, which is used nowhere else. The compressed formats are written by the encoders'
// module (compressed_audio.h), opened at the first compressed file.
//
//     SpeechFile out;
//     if (!open_speech_file(out, path, options, engine.wav_header)) -> speech_file_error(out)
//     append_speech_samples(out, samples, count, format_of_the_render);  // as often as needed
//     finish_speech_file(out, engine.wav_header);                        // or abandon
//
// Where it goes is as for a WAV stream: "-" is standard output, a file appears complete or not
// at all, a pipe is written as the speech is made (WAV, FLAC and Ogg stream; MP3 too). The
// compressed file is opened at the first samples, with their sample rate; Opus, which knows
// only a few rates, gets the speech converted to 24 kHz.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_format.h"
#include "engine/compressed_audio.h"
#include "engine/wav_stream.h"
#include "platform/output_file.h"
#include "platform/wav_header.h"

struct AudioOptions {
    AudioFormat format = AudioFormat::wav;
    std::optional<float> quality;  // 0 smallest to 10 best; none: the format's default for speech
    std::string title;             // UTF-8 tags, written where the format has them
    std::string author;
    std::string album;  // the book a chapter belongs to
    int encoders = 0;   // Opus encoding threads; 0: one a processor, at most 8
};

// The format a name asks for (".opus", "OPUS"), if any.
std::optional<AudioFormat> audio_format_named(std::string_view name);
std::optional<AudioFormat> audio_format_of_path(std::string_view path);
const char* audio_format_extension(AudioFormat format);  // "opus"
// The quality a format gets when none is asked for.
float default_audio_quality(AudioFormat format);

struct RateConversion {
    double step = 1.0;              // input samples per output sample
    double position = 0.0;          // of the next output sample, from history's start
    std::vector<float> history;     // input samples not yet passed for good
    std::vector<std::int16_t> out;  // the converted samples of the last call
};

struct SpeechFile {
    SpeechFile() = default;
    SpeechFile(const SpeechFile&) = delete;
    SpeechFile& operator=(const SpeechFile&) = delete;
    ~SpeechFile();

    AudioOptions options;
    WavStream wav;  // for WAV
    std::string path;
    OutputFile output;  // for the other formats; unused for standard output
    int fd = -1;
    const AudioEncoders* encoders = nullptr;  // the module's, once a compressed file opens
    CompressedAudio* encoder = nullptr;
    int sample_rate = 0;  // of the speech; the file's may differ (Opus)
    RateConversion conversion;
    std::uint64_t frames = 0;  // speech samples taken
    std::string error;         // why it failed, once it has
    bool finished = false;
};

bool open_speech_file(SpeechFile& out, const std::string& path, const AudioOptions& options,
                      const WavHeader& format);
// format is the header of the render the samples come from (its sample rate counts).
bool append_speech_samples(SpeechFile& out, const std::int16_t* samples, std::size_t count,
                           const WavHeader& format);
bool finish_speech_file(SpeechFile& out, const WavHeader& format);
void abandon_speech_file(SpeechFile& out);
std::string speech_file_error(const SpeechFile& out);
// The temporary name of a file being written, for removal on an interrupt; empty for none.
const std::string& speech_file_temporary(const SpeechFile& out);

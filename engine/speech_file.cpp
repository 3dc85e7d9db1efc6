/*
 * Writes speech, arriving as 16-bit samples in pieces, to one destination in the format chosen at
 * opening. WAV calls are handed to the WAV stream; the other formats share a descriptor, an
 * encoder from the loaded module and, for some Opus output, a rate converter. Opening prepares
 * only the destination: the encoder is made by the first append, or by the finish if none came,
 * because the sample rate is read from the header passed then. A failure records its reason and
 * releases everything, after which appending and finishing return false. An object destroyed
 * before a successful finish is abandoned.
 */
#include "engine/speech_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "engine/opus_stream.h"
#include "platform/program_module.h"

namespace {

constexpr int opus_rate = 24000;  // for a voice whose rate Opus does not take
constexpr unsigned most_opus_encoders = 8;
constexpr std::size_t conversion_block = 8192;  // samples
constexpr int min_sample_rate = 1000;  // what a voice could be made at, with room either side
constexpr int max_sample_rate = 384000;

struct FormatRow {
    AudioFormat format;
    const char* name;
    float default_quality;  // for speech: Opus about 24 kb/s, Vorbis and MP3 about 30-40
};

constexpr FormatRow formats[] = {
    {AudioFormat::wav, "wav", 10.0f}, {AudioFormat::flac, "flac", 5.0f},
    {AudioFormat::ogg, "ogg", 2.0f},  {AudioFormat::opus, "opus", 0.72f},
    {AudioFormat::mp3, "mp3", 2.0f},
};

const FormatRow& row_of(AudioFormat format) {
    for (const FormatRow& row : formats) {
        if (row.format == format) {
            return row;
        }
    }
    // A format without a row gets the WAV row, so callers always have a valid reference.
    return formats[0];
}

// Keeps the first reason when failures follow one another, and always returns false so that
// callers can write "step || fail(...)".
bool fail(SpeechFile& out, const std::string& reason) {
    if (out.error.empty()) {
        out.error = reason;
    }
    abandon_speech_file(out);
    return false;
}

// Linear interpolation: the voice's 22,050 Hz into one of the rates Opus takes. Between two
// samples the value stays within their range, so it needs no clamping.
void convert_rate(RateConversion& conversion, const std::int16_t* samples, std::size_t count,
                  bool last) {
    std::vector<float>& history = conversion.history;
    history.insert(history.end(), samples, samples + count);
    // A reference: the position reached here carries into the next call, so block borders leave no
    // seam in the output.
    double& at = conversion.position;
    const double size = static_cast<double>(history.size());
    // An upper bound on what both loops write, cut to the true count afterwards. The position may
    // already lie beyond the samples, hence the floor of zero.
    conversion.out.resize(static_cast<std::size_t>(std::max(0.0, size - at) / conversion.step) + 2);
    std::int16_t* out = conversion.out.data();
    // Needs a sample on both sides of the position. From 22,050 to 24,000 Hz the step is 0.91875:
    // a first block of 8192 samples gives 8916 outputs and stops at 8191.575. Adding 32768.5 makes
    // the value positive before the cast, so that truncation rounds negative samples the same way
    // as positive ones.
    while (at + 1 < size) {
        const std::size_t before = static_cast<std::size_t>(at);
        const auto share = static_cast<float>(at - static_cast<double>(before));
        const float value = history[before] + (history[before + 1] - history[before]) * share;
        *out++ = static_cast<std::int16_t>(static_cast<int>(value + 32768.5f) - 32768);  // rounded
        at += conversion.step;
    }
    // At the end of the speech the final sample has no right neighbour, so it is repeated for the
    // positions still inside it.
    while (last && at < size) {
        *out++ = static_cast<std::int16_t>(history[static_cast<std::size_t>(at)]);
        at += conversion.step;
    }
    conversion.out.resize(static_cast<std::size_t>(out - conversion.out.data()));
    // Drops the samples before the position and rebases it: 8191.575 leaves one sample and
    // position 0.575. A step above 1 can overshoot: five samples at step 1.8375 end at 5.5125, so
    // all five go and 0.5125 is still to be skipped in the next block.
    const std::size_t passed = std::min(static_cast<std::size_t>(at), history.size());
    history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(passed));
    at -= static_cast<double>(passed);
}

// A requested quality of 0 counts as a request; only an absent one takes the default.
float quality_of(const AudioOptions& options) {
    return options.quality.value_or(row_of(options.format).default_quality);
}

int opus_encoders(const AudioOptions& options) {
    if (options.encoders > 0) {
        return options.encoders;
    }
    // hardware_concurrency may return 0 when the count is unknown, which the lower bound turns
    // into one thread.
    return static_cast<int>(
        std::clamp(std::thread::hardware_concurrency(), 1u, most_opus_encoders));
}

const AudioEncoders* audio_encoders(std::string& error) {
    // Loaded once for the process, on first use; a failed load is kept too, and every later call
    // reports the same error.
    static const ProgramModule module =
        load_program_module(audio_encoders_module, audio_encoders_entry);
    if (!module.error.empty()) {
        error = "the audio encoders cannot be loaded: " + module.error;
    }
    return static_cast<const AudioEncoders*>(module.table);
}

bool open_sound(SpeechFile& out, const WavHeader& format) {
    const std::uint8_t* header = format.bytes;
    out.sample_rate = static_cast<int>(read_le32(header + wav_rate_offset));
    if (out.sample_rate < min_sample_rate || out.sample_rate > max_sample_rate ||
        read_le16(header + wav_channels_offset) != 1) {
        return fail(out, "the voice's sounds are not mono at a usual rate");
    }
    CompressedSettings settings;
    settings.format = out.options.format;
    settings.sample_rate = out.sample_rate;
    settings.input_rate = out.sample_rate;
    // Here the file's rate and the speech's rate part: samples are converted before they reach the
    // encoder, while input_rate still tells it the original rate.
    if (out.options.format == AudioFormat::opus && !opus_takes_rate(out.sample_rate)) {
        settings.sample_rate = opus_rate;
        out.conversion.step = static_cast<double>(out.sample_rate) / opus_rate;
    }
    settings.quality = quality_of(out.options);
    settings.threads = opus_encoders(out.options);
    settings.title = out.options.title;
    settings.author = out.options.author;
    settings.album = out.options.album;
    std::string error;
    out.encoders = audio_encoders(error);
    if (out.encoders == nullptr) {
        return fail(out, error);
    }
    out.encoder = out.encoders->open(out.fd, settings, error);
    return out.encoder != nullptr || fail(out, error);
}

bool encoder_open(const SpeechFile& out) {
    return out.encoder != nullptr;
}

bool write_sound(SpeechFile& out, const std::int16_t* samples, std::size_t count) {
    std::string error;
    return out.encoders->write(*out.encoder, samples, count, error) || fail(out, error);
}

bool write_converted(SpeechFile& out, const std::int16_t* samples, std::size_t count, bool last) {
    if (out.options.format != AudioFormat::opus || opus_takes_rate(out.sample_rate)) {
        return write_sound(out, samples, count);
    }
    // A block at a time, so that a long render needs no copy of its own.
    std::size_t at = 0;
    // Runs at least once even for no samples: the finish passes a count of 0 with last set, and
    // that single pass flushes what the converter holds.
    do {
        const std::size_t block = std::min(count - at, conversion_block);
        convert_rate(out.conversion, samples + at, block, last && at + block == count);
        if (!write_sound(out, out.conversion.out.data(), out.conversion.out.size())) {
            return false;
        }
        at += block;
    } while (at < count);
    return true;
}

bool close_encoder(SpeechFile& out) {
    std::string error;
    const bool finished = out.encoders->finish(*out.encoder, error);
    out.encoders->close(out.encoder);
    // Cleared before fail can run, since abandoning would otherwise close the encoder a second
    // time.
    out.encoder = nullptr;
    return finished || fail(out, error);
}

}  // namespace

std::optional<AudioFormat> audio_format_named(std::string_view name) {
    if (!name.empty() && name[0] == '.') {
        name.remove_prefix(1);
    }
    std::string lower(name);
    for (char& c : lower) {
        // tolower is undefined for negative values, which a plain char above 127 may be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const FormatRow& row : formats) {
        if (lower == row.name) {
            return row.format;
        }
    }
    return std::nullopt;
}

std::optional<AudioFormat> audio_format_of_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "v1.2/speech" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    return audio_format_named(path.substr(dot));
}

const char* audio_format_extension(AudioFormat format) {
    return row_of(format).name;
}

float default_audio_quality(AudioFormat format) {
    return row_of(format).default_quality;
}

SpeechFile::~SpeechFile() {
    if (!finished) {
        abandon_speech_file(*this);
    }
}

bool open_speech_file(SpeechFile& out, const std::string& path, const AudioOptions& options,
                      const WavHeader& format) {
    // Set before anything can fail, because abandoning chooses what to release by the format.
    out.options = options;
    out.path = path;
    if (options.format == AudioFormat::wav) {
        if (!open_wav_stream(out.wav, path, format)) {
            return fail(out, wav_stream_error(out.wav));
        }
        return true;
    }
    if (path == "-") {
        out.fd = STDOUT_FILENO;
        return true;
    }
    if (!open_output_file(out.output, path)) {
        // An error number of 0 would read as success, so a general input/output error stands in.
        return fail(out, std::strerror(out.output.error != 0 ? out.output.error : EIO));
    }
    out.fd = out.output.fd;
    return true;
}

bool append_speech_samples(SpeechFile& out, const std::int16_t* samples, std::size_t count,
                           const WavHeader& format) {
    if (!out.error.empty()) {
        return false;
    }
    // Counted at the speech's own rate, before any conversion.
    out.frames += count;
    if (out.options.format == AudioFormat::wav) {
        update_wav_format(out.wav, format);
        return append_wav_samples(out.wav, samples, count) || fail(out, wav_stream_error(out.wav));
    }
    if (!encoder_open(out) && !open_sound(out, format)) {
        return false;
    }
    return write_converted(out, samples, count, false);
}

bool finish_speech_file(SpeechFile& out, const WavHeader& format) {
    if (!out.error.empty()) {
        return false;
    }
    if (out.options.format == AudioFormat::wav) {
        if (!finish_wav_stream(out.wav, format)) {
            return fail(out, wav_stream_error(out.wav));
        }
        out.finished = true;
        return true;
    }
    if (!encoder_open(out) && !open_sound(out, format)) {
        return false;  // no speech at all: still a valid, empty file
    }
    // Must come before the encoder is finished: the converter may still hold the last sample.
    if (!write_converted(out, nullptr, 0, true)) {
        return false;
    }
    if (!close_encoder(out)) {
        return false;
    }
    // Committed only once the encoder has finished and closed, so the file takes its place
    // complete.
    if (out.fd != STDOUT_FILENO && !commit_output_file(out.output)) {
        return fail(out, std::strerror(out.output.error != 0 ? out.output.error : EIO));
    }
    // With no descriptor left, a later abandon does not touch the committed file.
    out.fd = -1;
    out.finished = true;
    return true;
}

// May run twice, from a failure and again from the destructor; for compressed formats the cleared
// encoder and descriptor make the second run do nothing. The encoder is closed before the output
// it writes to, and standard output is left open.
void abandon_speech_file(SpeechFile& out) {
    if (out.options.format == AudioFormat::wav) {
        abandon_wav_stream(out.wav);
        return;
    }
    if (out.encoder != nullptr) {
        out.encoders->close(out.encoder);
        out.encoder = nullptr;
    }
    if (out.fd >= 0 && out.fd != STDOUT_FILENO) {
        abandon_output_file(out.output);
    }
    out.fd = -1;
}

std::string speech_file_error(const SpeechFile& out) {
    return out.error.empty() ? std::string("unknown error") : out.error;
}

// The reference points into out, so it must not outlive it.
const std::string& speech_file_temporary(const SpeechFile& out) {
    return out.options.format == AudioFormat::wav ? out.wav.output.replacement.temporary
                                                  : out.output.replacement.temporary;
}

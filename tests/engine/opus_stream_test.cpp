// Ogg Opus written in pieces on several threads, decoded again by opus-tools' opusdec: exactly
// the samples given come out, whatever their number and rate, the same whatever the number of
// threads, and as close to the speech as one encoder over the whole of it gets.

#include "engine/opus_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using Samples = std::vector<std::int16_t>;

// Syllables of a voiced sound with pauses between them, some too short to cut in, as speech
// has; or, with no pauses, a vowel held throughout.
Samples speech_like(int rate, double seconds, bool pauses) {
    Samples samples;
    std::uint32_t random = 12345;
    const auto next = [&random](int below) {
        // Unsigned arithmetic wraps on overflow, so the same sequence comes out on every run. The
        // low eight bits are dropped because in such a generator they repeat after short periods.
        random = random * 1103515245 + 12345;
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(below));
    };
    const std::size_t total = static_cast<std::size_t>(seconds * rate);
    double phase = 0;
    while (samples.size() < total) {
        // A syllable lasts 150 to 449 ms, which at 24000 Hz is 3600 to 10776 samples. Without
        // pauses a single one fills the whole length.
        const int length = pauses ? rate * (150 + next(300)) / 1000 : static_cast<int>(total);
        const double pitch = 100 + next(80);
        for (int k = 0; k < length && samples.size() < total; ++k) {
            phase += 2 * M_PI * pitch / rate;
            // Half a sine wave over the syllable, close to zero at both ends, so that it meets the
            // silence around it without a click.
            const double envelope = std::sin(M_PI * (k + 0.5) / length);
            double value = 0;
            // Harmonics at or above half the rate would fold back as false tones. Twenty harmonics
            // of the highest pitch, 179 Hz, reach 3580 Hz, which is under the 4000 Hz limit of the
            // lowest rate used, 8000 Hz.
            for (int harmonic = 1; harmonic <= 20 && harmonic * pitch < rate / 2; ++harmonic) {
                value += std::sin(harmonic * phase) / harmonic;
            }
            // Sines weighted by one over their number never add up to more than about 1.85, so the
            // value stays under 16700 and fits 16 bits.
            samples.push_back(static_cast<std::int16_t>(9000 * envelope * value));
        }
        const int pause = pauses ? rate * (10 + next(120)) / 1000 : 0;
        // The pause, 10 to 129 ms, is cut to what is left, so the speech has exactly the total
        // asked for.
        samples.insert(samples.end(), std::min<std::size_t>(pause, total - samples.size()), 0);
    }
    return samples;
}

bool write_opus(const std::string& path, const Samples& samples, const OpusSettings& settings) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string error;
    OpusStreamPtr stream = open_opus_stream(fd, settings, error);
    // A failed open or append skips what follows and makes the result false. With no samples the
    // loop does not run, but the stream is still finished, so an empty recording is written too.
    bool written = stream != nullptr;
    for (std::size_t at = 0; written && at < samples.size();) {
        // Pieces of uneven length, 700 to 1698 samples, keep the calls from lining up with the
        // codec's frames: the first has 700 samples, the second 1400, and the third, at 2100, has
        // 802.
        const std::size_t count = std::min<std::size_t>(samples.size() - at, 700 + at % 999);
        written = append_opus_samples(*stream, samples.data() + at, count);
        at += count;
    }
    written = written && finish_opus_stream(*stream);
    ::close(fd);
    return written;
}

int run(const std::string& command) {
    // std::system gives a wait status, not the exit code, so that has to be unpacked; a command
    // ended by a signal counts as -1.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Samples decoded(const TempFolder& folder, const std::string& file, int rate) {
    const std::string wav = folder.path("decoded.wav");
    const std::string raw = folder.path("decoded.raw");
    // Without dither opusdec adds no random noise when it rounds to 16 bits, so equal streams give
    // equal samples. sox then strips the WAV header. Both programs must be on the path, and the &&
    // lets a failure of either one show.
    EXPECT_EQ(run("opusdec --quiet --no-dither --rate " + std::to_string(rate) + " '" + file +
                  "' '" + wav + "' && sox '" + wav + "' -t raw -e signed -b 16 '" + raw + "'"),
              0);
    const std::string bytes = read_file(raw);
    Samples samples(bytes.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended and
        // setting the upper bits. The low byte comes first: 34 12 gives 0x1234.
        samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                               static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
    }
    return samples;
}

// One encoder over the whole speech, as libopus's own example does it, decoded alike.
Samples one_encoder(const Samples& speech, int rate, int bitrate) {
    int status = 0;
    OpusEncoder* encoder = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &status);
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(4));
    OpusDecoder* decoder = opus_decoder_create(rate, 1, &status);
    int lookahead = 0;
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));
    // An Opus frame of 20 ms, 480 samples at 24000 Hz.
    const std::size_t frame = static_cast<std::size_t>(rate / 50);
    Samples input = speech;
    // The padding pushes the last samples through the codec's delay and fills the last frame. With
    // a lookahead of 156, for example, 1000 samples at 480 a frame become 1440.
    input.resize((speech.size() + lookahead + frame - 1) / frame * frame, 0);
    Samples output(input.size());
    unsigned char packet[1500];
    for (std::size_t at = 0; at < input.size(); at += frame) {
        const int size = opus_encode(encoder, &input[at], static_cast<int>(frame), packet, 1500);
        EXPECT_EQ(opus_decode(decoder, packet, size, &output[at], static_cast<int>(frame), 0),
                  static_cast<int>(frame));
    }
    opus_encoder_destroy(encoder);
    opus_decoder_destroy(decoder);
    // The decoded sound lags by the lookahead. Dropping that much from the front lines it up with
    // the speech, which closeness needs since it compares sample by sample.
    output.erase(output.begin(), output.begin() + lookahead);
    output.resize(speech.size());
    return output;
}

// Signal to noise in dB, and the noise of the worst 20 ms against the speech's loudest.
struct Closeness {
    double snr = 0;
    double worst_frame = 0;
};

// coded must be at least as long as speech. A tail shorter than 20 ms is left out of the sums.
Closeness closeness(const Samples& speech, const Samples& coded, int rate) {
    const std::size_t frame = static_cast<std::size_t>(rate / 50);
    double signal = 0, noise = 0, worst = 0, loudest = 0;
    for (std::size_t start = 0; start + frame <= speech.size(); start += frame) {
        double frame_signal = 0, frame_noise = 0;
        for (std::size_t k = start; k < start + frame; ++k) {
            const double difference = static_cast<double>(coded[k]) - speech[k];
            frame_signal += static_cast<double>(speech[k]) * speech[k];
            frame_noise += difference * difference;
        }
        signal += frame_signal;
        noise += frame_noise;
        // The worst noise is later set against the loudest frame, not its own, because in a pause
        // the frame's own signal is zero and the slightest noise would look endless.
        worst = std::max(worst, frame_noise);
        loudest = std::max(loudest, frame_signal);
    }
    // These are ratios of energies, hence the factor 10: noise with a hundredth of the signal's
    // energy gives 20 dB. Higher is better in both.
    return {10 * std::log10(signal / noise), 10 * std::log10(loudest / worst)};
}

TEST(OpusStream, PiecesOnManyThreadsDecodeAsOneEncoderWould) {
    TempFolder folder;
    for (const bool pauses : {true, false}) {
        SCOPED_TRACE(pauses ? "speech with pauses" : "a vowel held 20 s");
        const int rate = 24000;
        const Samples speech = speech_like(rate, pauses ? 30 : 20, pauses);
        OpusSettings settings;
        // The settings keep their default sample rate, which has to be the 24000 Hz used here for
        // the sizes to match.
        settings.threads = 4;
        ASSERT_TRUE(write_opus(folder.path("four.opus"), speech, settings));
        settings.threads = 1;
        ASSERT_TRUE(write_opus(folder.path("one.opus"), speech, settings));
        const Samples four = decoded(folder, folder.path("four.opus"), rate);
        // Fatal on a mismatch, because closeness reads as many samples from the decoded sound as
        // the speech has.
        ASSERT_EQ(four.size(), speech.size());
        EXPECT_EQ(decoded(folder, folder.path("one.opus"), rate), four);

        const Closeness pieces = closeness(speech, four, rate);
        const Closeness whole =
            closeness(speech, one_encoder(speech, rate, settings.bitrate), rate);
        // A bad join between pieces hardly moves the average but stands out in a single frame, so
        // both are checked. The 3 dB allowed there is about twice the noise energy.
        EXPECT_GT(pieces.snr, whole.snr - 1.0);
        EXPECT_GT(pieces.worst_frame, whole.worst_frame - 3.0);
    }
}

TEST(OpusStream, AnyNumberOfSamplesAtAnyOpusRateComesBackExactly) {
    TempFolder folder;
    const std::string path = folder.path("odd.opus");
    for (const int rate : {8000, 12000, 16000, 24000, 48000}) {
        // 480 samples are exactly one 20 ms frame at 24000 Hz, and 481 spill one sample into the
        // next.
        for (const std::size_t count : {0, 1, 119, 480, 481, 12345}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(count) + " samples");
            Samples speech = speech_like(rate, 1, true);
            // One second at 8000 or 12000 Hz is shorter than 12345 samples, so there the speech is
            // filled up with silence; otherwise it is cut.
            speech.resize(count);
            OpusSettings settings;
            settings.sample_rate = rate;
            settings.input_rate = rate;
            settings.threads = 2;
            ASSERT_TRUE(write_opus(path, speech, settings));
            EXPECT_EQ(decoded(folder, path, rate).size(), count);
        }
    }
}

TEST(OpusStream, RatesOpusDoesNotTakeAndBrokenOutputsAreRefused) {
    std::string error;
    OpusSettings settings;
    settings.sample_rate = 22050;
    EXPECT_EQ(open_opus_stream(STDOUT_FILENO, settings, error), nullptr);
    EXPECT_NE(error.find("22050 Hz"), std::string::npos) << error;

    TempFolder folder;
    // The file is created, but its descriptor cannot be written to. With the rate now a valid one,
    // the refusal has to come from the output, and already on opening.
    const int fd = ::open(folder.path("read-only").c_str(), O_RDONLY | O_CREAT, 0644);
    settings.sample_rate = 24000;
    error.clear();
    EXPECT_EQ(open_opus_stream(fd, settings, error), nullptr);
    EXPECT_FALSE(error.empty());
    ::close(fd);
}

}  // namespace

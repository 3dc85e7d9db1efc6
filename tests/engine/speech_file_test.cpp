// Speech files of every format, decoded again by Debian's own tools (ffmpeg, sox): each holds
// as many samples as the WAV of the same speech, FLAC the very same samples, and the tags.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/speech_file.h"
#include "platform/wav_header.h"
#include "tests/support/temp_folder.h"

namespace {

WavHeader mono_header(std::uint32_t rate) {
    WavHeader header = {};
    std::memcpy(header.bytes, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
    write_le32(header.bytes + wav_rate_offset, rate);
    write_le32(header.bytes + 28, rate * 2);
    header.bytes[32] = 2;
    header.bytes[34] = 16;
    std::memcpy(header.bytes + 36, "data", 4);
    return header;
}

// A second and a half of a vowel-like sound, in renders of uneven length.
std::vector<std::int16_t> speech(std::uint32_t rate) {
    std::vector<std::int16_t> samples(rate * 3 / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double t = static_cast<double>(k) / rate;
        samples[k] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 140 * t) +
                                               3000 * std::sin(2 * M_PI * 700 * t));
    }
    return samples;
}

bool write_speech(const std::string& path, AudioOptions options, std::uint32_t rate,
                  std::string* error = nullptr, std::size_t most = SIZE_MAX) {
    const WavHeader header = mono_header(rate);
    SpeechFile out;
    if (!open_speech_file(out, path, options, header)) {
        return false;
    }
    std::vector<std::int16_t> samples = speech(rate);
    samples.resize(std::min(samples.size(), most));
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t count = std::min<std::size_t>(samples.size() - at, 1000 + at % 777);
        if (!append_speech_samples(out, samples.data() + at, count, header)) {
            break;
        }
        at += count;
    }
    const bool finished = finish_speech_file(out, header);
    if (error != nullptr) {
        *error = out.error;
    }
    return finished;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The samples a decoder gives, as 16-bit mono at the file's own rate. sox reads FLAC and Ogg
// Vorbis through their reference libraries; ffmpeg reads MP3 with its encoder's gapless
// information and Opus (at 48 kHz) where sox cannot.
std::string decoded(const TempFolder& folder, const std::string& file) {
    const std::string raw = folder.path("decoded.raw");
    const bool by_sox = file.ends_with(".flac") || file.ends_with(".ogg");
    const std::string command =
        by_sox ? "sox '" + file + "' -t raw -e signed -b 16 '" + raw + "'"
               : "ffmpeg -v error -y -i '" + file + "' -f s16le -ac 1 '" + raw + "'";
    EXPECT_EQ(run(command), 0) << command;
    return read_file(raw);
}

TEST(SpeechFile, EveryFormatHoldsAsManySamplesAsTheWav) {
    TempFolder folder;
    for (std::uint32_t rate : {22050u, 16000u}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(write_speech(folder.path("speech.wav"), {}, rate));
        const std::string wav = read_file(folder.path("speech.wav"));
        const std::size_t samples = (wav.size() - wav_header_size) / 2;
        ASSERT_EQ(samples, speech(rate).size());
        for (AudioFormat format :
             {AudioFormat::flac, AudioFormat::ogg, AudioFormat::opus, AudioFormat::mp3}) {
            SCOPED_TRACE(audio_format_extension(format));
            const std::string path =
                folder.path(std::string("speech.") + audio_format_extension(format));
            AudioOptions options;
            options.format = format;
            ASSERT_TRUE(write_speech(path, options, rate));
            const std::size_t got = decoded(folder, path).size() / 2;
            if (format == AudioFormat::opus) {
                // Opus decodes at 48 kHz whatever it was given.
                EXPECT_NEAR(static_cast<double>(got) * rate / 48000, samples, 1.0);
            } else {
                EXPECT_EQ(got, samples);
            }
        }
        // FLAC keeps the very samples.
        EXPECT_EQ(decoded(folder, folder.path("speech.flac")), wav.substr(wav_header_size));
    }
}

// Rates Opus does not take are converted to 24 kHz, from above and below.
TEST(SpeechFile, OpusOfAnyLengthAtAnyRateIsAValidStream) {
    TempFolder folder;
    const std::string path = folder.path("short.opus");
    for (std::uint32_t rate : {22050u, 44100u, 11025u}) {
        for (std::size_t count : {0, 1, 2, 4321}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(count) + " samples");
            AudioOptions options;
            options.format = AudioFormat::opus;
            ASSERT_TRUE(write_speech(path, options, rate, nullptr, count));
            EXPECT_EQ(run("opusinfo '" + path + "' > /dev/null"), 0);
            // within a sample of the file's own rate
            const std::size_t got = decoded(folder, path).size() / 2;
            EXPECT_NEAR(static_cast<double>(got) * rate / 48000, count, std::max(1.0, rate / 24e3));
        }
    }
}

TEST(SpeechFile, TagsNameTheBookAndQualitySetsTheSize) {
    TempFolder folder;
    AudioOptions options;
    options.format = AudioFormat::opus;
    options.title = "Под игото";
    options.author = "Иван Вазов";
    options.album = "Съчинения";
    const std::string path = folder.path("book.opus");
    ASSERT_TRUE(write_speech(path, options, 22050));
    const std::string tags = folder.path("tags.txt");
    ASSERT_EQ(run("ffprobe -v error -show_entries stream_tags=title,artist,album -of compact '" +
                  path + "' > '" + tags + "'"),
              0);
    for (const char* tag : {"TITLE=Под игото", "ARTIST=Иван Вазов", "ALBUM=Съчинения"}) {
        EXPECT_NE(read_file(tags).find(tag), std::string::npos) << read_file(tags);
    }

    // The default is about 24 kb/s; the best quality is far larger.
    const double seconds = 1.5;
    const double default_rate = static_cast<double>(read_file(path).size()) * 8 / seconds;
    EXPECT_GT(default_rate, 16000);
    EXPECT_LT(default_rate, 36000);
    options.quality = 10;
    ASSERT_TRUE(write_speech(folder.path("best.opus"), options, 22050));
    EXPECT_GT(read_file(folder.path("best.opus")).size(), 4 * read_file(path).size());
}

TEST(SpeechFile, AFileThatCannotBeWrittenLeavesNothing) {
    TempFolder folder;
    for (AudioFormat format : {AudioFormat::wav, AudioFormat::flac, AudioFormat::opus}) {
        AudioOptions options;
        options.format = format;
        std::string error;
        EXPECT_FALSE(write_speech(folder.path("missing/out"), options, 22050, &error));
        EXPECT_EQ(count_entries(folder.root()), 0);
    }
}

TEST(SpeechFile, FormatsAreKnownByNameAndExtension) {
    EXPECT_EQ(audio_format_of_path("a/book.OPUS"), AudioFormat::opus);
    EXPECT_EQ(audio_format_of_path("book.flac"), AudioFormat::flac);
    EXPECT_EQ(audio_format_of_path("dir.mp3/book"), std::nullopt);
    EXPECT_EQ(audio_format_of_path("book"), std::nullopt);
    EXPECT_EQ(audio_format_named("ogg"), AudioFormat::ogg);
    EXPECT_EQ(audio_format_named("aac"), std::nullopt);
}

}  // namespace

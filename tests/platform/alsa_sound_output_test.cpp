/*
 * Tests the ALSA sound output without sound hardware, both on its own and driven by the renderer.
 * The fixture points ALSA at a configuration file whose default device records what it receives in
 * a WAV file, or which has no default device. A test then plays a WAV image and compares the
 * recorded data with the bytes after the image's header. ALSA keeps its configuration for the
 * whole process, so the fixture drops it when the file changes and again at the end of a test.
 */
#include "platform/alsa/alsa_sound_output.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/renderer.h"
#include "engine/speech_engine.h"

namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples are counted over the channels together: 8000 of them in stereo are 4000 frames. They
// are copied as they lie in memory, which is the byte order of WAV on a little-endian machine.
std::vector<std::uint8_t> wav_image(const std::vector<std::int16_t>& samples, unsigned rate,
                                    unsigned channels) {
    std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const WavHeader header = pcm_wav_header(rate, static_cast<std::uint16_t>(channels), bytes);
    std::vector<std::uint8_t> image(header.bytes, header.bytes + wav_header_size);
    image.resize(wav_header_size + bytes);
    std::memcpy(image.data() + wav_header_size, samples.data(), bytes);
    return image;
}

std::vector<std::int16_t> tone(std::size_t n) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A ramp from -1000 in steps of 37 that starts over below 1000: sample 0 is -1000, sample
        // 54 is 998 and sample 55 is -965. The subtraction is unsigned and wraps below zero; the
        // cast brings the negative value back.
        out[i] = static_cast<std::int16_t>((i * 37) % 2000 - 1000);
    }
    return out;
}

// ALSA configured by a file of the test's own: the default PCM either captures into a WAV
// file (through a file plugin over an inline null PCM) or does not exist at all.
class AlsaOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The X characters are replaced in place by mkdtemp, so this has to be a writable array.
        char pattern[] = "/tmp/kivo-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        capture_ = dir_ + "/captured.wav";
    }

    void TearDown() override {
        // Later tests of the process would otherwise look for their configuration in the deleted
        // folder.
        unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
        std::filesystem::remove_all(dir_);
    }

    void configure(const std::string& text) {
        std::string path = dir_ + "/asound.conf";
        // The temporary stream closes at the end of the statement, so the text is complete before
        // ALSA reads it.
        std::ofstream(path) << text;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
        snd_config_update_free_global();  // forget any configuration read before
    }

    void configure_capture() {
        // The null device accepts the data without hardware while the file plugin writes a copy.
        // The exclamation mark replaces an earlier definition of default instead of merging with
        // it.
        configure("pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + capture_ +
                  "\"\n  format \"wav\"\n}\n");
    }

    // The data ALSA received, after the header its file plugin wrote.
    std::vector<std::uint8_t> captured_data() {
        std::vector<std::uint8_t> file = read_file(capture_);
        // A capture that is missing or shorter than a header counts as no data; without this check
        // the start iterator would lie past the end.
        if (file.size() < wav_header_size) {
            return {};
        }
        return {file.begin() + wav_header_size, file.end()};
    }

    std::string dir_;
    std::string capture_;
};

TEST_F(AlsaOutput, RenderedSamplesReachAlsaAtTheHeadersRate) {
    configure_capture();
    const std::string sound = dir_ + "/a.wav";
    std::vector<std::uint8_t> wav = wav_image(tone(300), 16000, 1);
    std::ofstream(sound, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));

    // Declared before the engine, which is given a pointer to it and is destroyed first.
    AlsaSoundOutput output;
    auto engine = std::make_unique<SpeechEngine>(nullptr);
    engine->settings.output_length = 50000;
    allocate_buffers(*engine);
    engine->sound_output = &output;
    SoundEntry& row = engine->sound.sound_table[0];
    std::snprintf(row.file_name, sizeof row.file_name, "%s", sound.c_str());
    row.kind = sound_kind_t;
    row.repeat_count = 40;
    engine->buffers.plan[0] = 0;
    // The -1 ends the plan, which so consists of row 0 alone.
    engine->buffers.plan[1] = -1;
    engine->settings.play = 1;
    reset_output(*engine);
    render_plan(*engine);  // returns when playback has ended

    std::vector<std::uint8_t> file = read_file(capture_);
    ASSERT_GE(file.size(), 44u);
    // In a WAV header the sample rate starts at byte 24 and the channel count at byte 22. The
    // 16000 is set just in the sound file, so it has to come through the renderer to ALSA.
    EXPECT_EQ(read_le32(file.data() + 24), 16000u);
    EXPECT_EQ(file[22], 1);
    const auto* image = reinterpret_cast<const std::uint8_t*>(engine->buffers.samples.get());
    const std::size_t bytes = static_cast<std::size_t>(engine->buffers.write_pos) * 2;
    // The 300 samples take 600 bytes and are repeated 40 times, which gives 24000 bytes. With the
    // 88 bytes before them, header included, the image has 24088 bytes, or 12044 samples.
    ASSERT_EQ(bytes, 44u + 44u + 40u * 600u);
    EXPECT_EQ(captured_data(), std::vector<std::uint8_t>(image + wav_header_size, image + bytes));
}

TEST_F(AlsaOutput, StereoImageAndAStopBetweenPlaybacks) {
    configure_capture();
    AlsaSoundOutput output;
    output.stop();  // nothing is playing: the next playback is not cut
    std::vector<std::uint8_t> image = wav_image(tone(8000), 8000, 2);
    output.play(image.data(), image.size());
    std::vector<std::uint8_t> file = read_file(capture_);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file[22], 2);
    EXPECT_EQ(read_le32(file.data() + 24), 8000u);
    EXPECT_EQ(captured_data(),
              std::vector<std::uint8_t>(image.begin() + wav_header_size, image.end()));
}

TEST_F(AlsaOutput, StopFromAnotherThreadEndsPlaybackSafely) {
    configure_capture();
    AlsaSoundOutput output;
    std::vector<std::uint8_t> image = wav_image(tone(200000), 22050, 1);
    std::atomic<bool> done{false};
    // The stops fall at arbitrary moments of the twenty playbacks, possibly also between two of
    // them.
    std::thread stopper([&] {
        while (!done) {
            output.stop();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        output.play(image.data(), image.size());
    }
    done = true;
    // The thread must have ended before the last playback, which a late stop could cut, and before
    // output and done, which it uses by reference, go out of scope.
    stopper.join();
    // After the stops, a playback that nobody stops is whole. The device stays open between
    // playbacks, so the capture grows by one image's data.
    const std::size_t before = captured_data().size();
    output.play(image.data(), image.size());
    // The header is left out of both captured sizes, so the growth is sample data alone: 200000
    // samples, or 400000 bytes.
    EXPECT_EQ(captured_data().size() - before, image.size() - wav_header_size);
}

TEST_F(AlsaOutput, WithoutADeviceRenderingGoesOnAndOneWarningIsGiven) {
    // The configuration defines no default device, so opening that name fails.
    configure("pcm.something_else { type null }\n");
    testing::internal::CaptureStderr();
    {
        AlsaSoundOutput output;
        auto engine = std::make_unique<SpeechEngine>(nullptr);
        engine->settings.output_length = 1000;
        allocate_buffers(*engine);
        engine->sound_output = &output;
        engine->settings.play = 1;
        // Three renders share one output. The exact text compared below would not match if a
        // second warning were printed.
        for (int i = 0; i < 3; ++i) {
            engine->buffers.plan[0] = -1;
            reset_output(*engine);
            render_plan(*engine);
            // With an empty plan the write position ends at the lead, as it would with a device.
            EXPECT_EQ(engine->buffers.write_pos, lead_samples);
        }
    }
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "kivo: no sound device (ALSA \"default\": No such file or directory); speech is not "
              "played\n");
}

TEST_F(AlsaOutput, ImagesThatAreNot16BitPcmAreNotPlayed) {
    configure_capture();
    AlsaSoundOutput output;
    std::vector<std::uint8_t> image = wav_image(tone(100), 22050, 1);
    // Byte 34 of a WAV header holds the bits per sample.
    image[34] = 8;
    testing::internal::CaptureStderr();
    output.play(image.data(), image.size());
    // Twenty bytes are fewer than a header, and the call after this one passes no image at all.
    output.play(image.data(), 20);
    output.play(nullptr, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("8-bit"), std::string::npos);
    // The file plugin creates this file, so its absence shows that none of the three calls got as
    // far as playing.
    EXPECT_FALSE(std::filesystem::exists(capture_));
}

}  // namespace

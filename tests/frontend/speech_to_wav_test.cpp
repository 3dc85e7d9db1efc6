// A text's speech into one WAV file: the same bytes on one engine or several.

#include "frontend/speech_to_wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixture_voice.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "platform/sound_output.h"

namespace {

class NoSound : public SoundOutput {
public:
    void play(const std::uint8_t*, std::size_t) override {}
    void stop() override {}
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class SpeechToWavTest : public testing::Test {
protected:
    std::unique_ptr<SpeechEngine> loaded_engine() {
        const std::string folder = default_voice ? KIVO_SOURCE_VOICE_DIR : voice.path().string();
        auto engine = std::make_unique<SpeechEngine>(nullptr, folder.c_str());
        EXPECT_TRUE(load_voice(*engine));
        allocate_buffers(*engine);
        return engine;
    }
    // The speech of text on `workers` engines, as the file's bytes.
    std::string speech(const std::string& text, int workers) {
        auto engine = loaded_engine();
        engine->settings.speed_on = 1;
        engine->settings.speed_factor = 1.8f;  // a setting the extra engines must take over
        NoSound sound;
        engine->sound_output = &sound;
        const std::string path = (scratch.path() / "out.wav").string();
        WavStream out;
        EXPECT_TRUE(speech_to_wav(*engine, text, path, out, workers)) << wav_stream_error(out);
        EXPECT_EQ(engine->sound_output, &sound);
        if (!default_voice && fixture_flags) {
            EXPECT_EQ(engine->settings.write_wav, 1) << "the voice's own flags are back";
            EXPECT_EQ(engine->settings.play, 1);
        }
        return read_file(path);
    }
    // The speech of utterances given one by one, as a text read from a stream is.
    std::string speech(const std::vector<std::string>& utterances, int workers) {
        auto engine = loaded_engine();
        std::size_t next = 0;
        const UtteranceSource source = [&](std::string& utterance, char& following_mark) {
            if (next == utterances.size()) {
                return false;
            }
            utterance = utterances[next++];
            following_mark = '\0';
            return true;
        };
        const std::string path = (scratch.path() / "out.wav").string();
        WavStream out;
        WavHeader format = {};
        EXPECT_TRUE(open_wav_stream(out, path, engine->wav_header) &&
                    write_speech_wav(*engine, source, out, format, workers) &&
                    finish_wav_stream(out, format))
            << wav_stream_error(out);
        return read_file(path);
    }

    TempFolder scratch;
    TempFolder voice;
    bool default_voice = false;
    bool fixture_flags = true;  // the fixture voice's own flags, checked after each writing
};

TEST_F(SpeechToWavTest, SeveralEnginesWriteTheBytesOfOne) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += utf8_to_cp1251(i % 3 == 0 ? "аааббв, " : "вва; бвв. ");
    }
    // Utterances of one render and utterances rendered in several parts.
    for (int output_length : {100000, 80}) {
        SCOPED_TRACE(output_length);
        write_fixture_voice(voice, 5, output_length);
        const std::string alone = speech(text, 1);
        ASSERT_GT(alone.size(), 10000u);
        for (int workers : {2, 4, 8}) {
            EXPECT_EQ(speech(text, workers), alone) << workers << " engines";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(voice.path() / "render.wav"));
}

// Sound files shorter than their headers say are reported by the render that first reads them;
// the helpers copy the voice while the first engine renders and records that.
TEST_F(SpeechToWavTest, SeveralEnginesWriteTheBytesOfOneWhenSoundFilesAreCutShort) {
    namespace fs = std::filesystem;
    fixture_flags = false;
    fs::copy(KIVO_SOURCE_VOICE_DIR, voice.path(), fs::copy_options::recursive);
    std::ifstream settings_in(voice.path() / "osnova_kivo.txt");
    std::vector<std::string> settings(std::istream_iterator<std::string>(settings_in), {});
    settings_in.close();
    ASSERT_GT(settings.size(), 4u);
    settings[4] = "0";  // no package: each render reads the sound files it needs
    settings[7] = "20";  // short utterances: the first is long enough to start the helpers
    std::ofstream settings_out(voice.path() / "osnova_kivo.txt");
    for (const std::string& token : settings) {
        settings_out << token << "\n";
    }
    settings_out.close();
    for (const auto& entry : fs::directory_iterator(voice.path() / "zvuci")) {
        std::string bytes = read_file(entry.path());
        ASSERT_GE(bytes.size(), 44u);
        std::uint32_t data_size = 0;
        std::memcpy(&data_size, bytes.data() + 40, 4);
        data_size += 2;  // a sample more than the file holds
        std::memcpy(bytes.data() + 40, &data_size, 4);
        std::ofstream(entry.path(), std::ios::binary) << bytes;
    }
    const std::string text =
        utf8_to_cp1251("Това е едно дълго изречение, което се чете на няколко части. Да.");
    const std::string alone = speech(text, 1);
    ASSERT_GT(alone.size(), 10000u);
    EXPECT_EQ(speech(text, 4), alone);
}

// The default voice: its stress, numbers and intonation keep nothing from one utterance to the
// next that several engines would lose. No text, one utterance (the helpers never start), a
// page (cut after the utterance length: the helpers set up during the first utterance) and
// short utterances one by one (they start at the second).
TEST_F(SpeechToWavTest, SeveralEnginesWriteTheDefaultVoicesBytesOfOne) {
    default_voice = true;
    const std::string one = utf8_to_cp1251("Кой замък, коя пара и чия вълна?");
    std::vector<std::string> sentences;
    for (int i = 0; i < 6; ++i) {
        sentences.push_back(utf8_to_cp1251("Днес е 25 декември 2026 г., а пролетта е далеч. "));
        sentences.push_back(one + " ");
        sentences.push_back(utf8_to_cp1251(
            "Градовете, дърветата и имената на децата в сутринта бяха 137 на брой. "));
    }
    std::string page;
    for (const std::string& sentence : sentences) {
        page += sentence;
    }
    for (const std::string& text : {std::string(), one, page}) {
        SCOPED_TRACE(text.size());
        const std::string alone = speech(text, 1);
        ASSERT_GE(alone.size(), 44u);
        EXPECT_EQ(speech(text, 4), alone);
    }
    const std::string alone = speech(sentences, 1);
    ASSERT_GT(alone.size(), 100000u);
    EXPECT_EQ(speech(sentences, 4), alone);
}

}  // namespace

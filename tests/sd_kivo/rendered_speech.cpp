/*
 * Renders a text with the engine directly, converting it to Windows-1251, cutting it into
 * utterances and speaking each into a sound output that gathers the samples in memory.
 */
#include "rendered_speech.h"

#include <memory>
#include <string_view>

#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "platform/sound_output.h"

namespace {

class Collector : public SoundOutput {
public:
    void play(const std::uint8_t* image, std::size_t bytes) override {
        // The samples begin at byte 88: a header of 44 bytes and 22 silent samples of 2 bytes.
        // They are joined low byte first, and an odd last byte is left out.
        for (std::size_t at = 88; at + 1 < bytes; at += 2) {
            samples.push_back(static_cast<std::int16_t>(image[at] | image[at + 1] << 8));
        }
    }
    void stop() override {}
    std::vector<std::int16_t> samples;
};

}  // namespace

std::string bundled_voice_folder() {
    return KIVO_SOURCE_VOICE_DIR;
}

std::vector<std::int16_t> rendered_speech(const std::string& text) {
    auto engine = std::make_unique<SpeechEngine>(nullptr, KIVO_SOURCE_VOICE_DIR);
    load_voice(*engine);
    allocate_buffers(*engine);
    Collector collector;
    engine->sound_output = &collector;
    engine->settings.play = 1;
    engine->settings.write_wav = 0;
    const std::string bytes = utf8_to_cp1251(text);
    UtteranceScan scan{bytes};
    std::string_view utterance;
    while (next_utterance(scan, engine->settings.utterance_length, {}, utterance)) {
        speak_utterance(*engine, utterance);
    }
    return collector.samples;
}

// Engines made from one loaded voice (share_voice, engine_like) speak as an engine that loaded
// the voice itself, all at once on threads of their own, and a new load into the engine they
// were made from leaves them speaking as before.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/speech_to_wav.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "platform/sound_output.h"

namespace {

class HeldSound : public SoundOutput {
public:
    void play(const std::uint8_t* wav_image, std::size_t bytes) override {
        played.append(reinterpret_cast<const char*>(wav_image), bytes);
    }
    void stop() override {}

    std::string played;
};

// Numbers, stressed words, a question and a long sentence: the voice's tables and sounds.
const std::vector<std::string> utterances = {
    utf8_to_cp1251("Днес е 25 декември 2026 г., а пролетта е далеч."),
    utf8_to_cp1251("Кой замък, коя пара и чия вълна?"),
    utf8_to_cp1251("Градовете, дърветата и имената на децата в сутринта бяха 137 на брой."),
    utf8_to_cp1251("Ако четеш книгата бавно, ще чуеш всяка дума, всяко ударение."),
};

// Every utterance in turn, starting at a different one on each engine.
std::string speech_of(SpeechEngine& engine, std::size_t first) {
    HeldSound sound;
    engine.sound_output = &sound;
    for (std::size_t k = 0; k < utterances.size(); ++k) {
        const std::size_t u = (first + k) % utterances.size();
        sound.played += "|" + std::to_string(u) + "|";
        speak_utterance(engine, utterances[u]);
    }
    engine.sound_output = nullptr;
    return sound.played;
}

std::unique_ptr<SpeechEngine> loaded_alone() {
    auto engine = std::make_unique<SpeechEngine>(nullptr, KIVO_SOURCE_VOICE_DIR);
    EXPECT_TRUE(load_voice(*engine));
    allocate_buffers(*engine);
    return engine;
}

TEST(SharedVoice, EnginesOfOneLoadedVoiceSpeakAsOneThatLoadedItAloneWhileItIsLoadedAgain) {
    constexpr int engines = 4;
    std::vector<std::string> expected;
    {
        auto alone = loaded_alone();
        ASSERT_TRUE(alone->text.stress.loaded) << "the default voice stresses";
        for (std::size_t first = 0; first < engines; ++first) {
            expected.push_back(speech_of(*alone, first));
        }
    }
    auto owner = loaded_alone();
    std::vector<std::unique_ptr<SpeechEngine>> shared;
    for (int k = 0; k < engines; ++k) {
        shared.push_back(engine_like(*owner));
        allocate_buffers(*shared.back());
        EXPECT_EQ(shared.back()->sound.package.store, owner->sound.package.store);
        EXPECT_EQ(shared.back()->text.stress.lexicon, owner->text.stress.lexicon);
    }
    std::vector<std::string> spoken(engines);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < engines; ++k) {
        threads.emplace_back([&, k] {
            for (int round = 0; round < 3; ++round) {
                spoken[k] = speech_of(*shared[k], k);
                if (spoken[k] != expected[k]) {
                    return;
                }
            }
        });
    }
    // The owner's old store and lexicon are let go while the others speak with them.
    for (int load = 0; load < 3; ++load) {
        EXPECT_TRUE(load_voice(*owner));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_NE(shared[0]->sound.package.store, owner->sound.package.store);
    for (std::size_t k = 0; k < engines; ++k) {
        EXPECT_GT(spoken[k].size(), 100000u);
        EXPECT_TRUE(spoken[k] == expected[k]) << "engine " << k << " spoke otherwise";
    }
    EXPECT_EQ(speech_of(*owner, 1), expected[1]) << "the owner after its new load";
}

}  // namespace

#pragma once
// Test fixtures for speaking: a voice in which every byte is a unit with one plain sound whose
// single sample is that byte, so a played image spells the utterance it was rendered from; and
// a sound output that holds each playback until the test releases it.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/speech_engine.h"
#include "platform/sound_output.h"
#include "tests/support/temp_folder.h"

void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples);

// Writes the voice's sound list, unit table and WAV files into folder (absolute names, so no
// change of directory is needed) and loads them. The space and every byte of letters speak.
void load_spelling_voice(SpeechEngine& engine, const std::filesystem::path& folder,
                         std::string_view letters);

// The same voice as a voice folder for the editor: "osnova_kivo.txt" (all rules off, no
// transitions, play on) with relative names. Each sound holds its byte samples_per_sound times.
void write_spelling_voice_folder(const std::filesystem::path& folder, std::string_view letters,
                                 int samples_per_sound, int utterance_length);

// The bytes a played image spells: its samples from index lead_samples on, one byte each (for
// voices of one sample per sound).
std::string spelled_text(const std::uint8_t* image, std::size_t bytes);

// What speaking an utterance spells: the padding and the full stop around it.
inline std::string spelled_utterance(std::string_view utterance) {
    return " " + std::string(utterance) + " .";
}

class HoldingOutput : public SoundOutput {
public:
    void play(const std::uint8_t* wav_image, std::size_t bytes) override;
    void stop() override;

    // Waits until count playbacks have begun; false after a few seconds without.
    bool wait_for_playbacks(int count);
    // Lets the oldest held playback end.
    void release();
    // From now on every playback ends at once.
    void release_all();

    std::vector<std::string> played();
    int interrupted();  // playbacks that stop() ended early
    int playing();      // playbacks begun and not yet ended

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> played_;
    int released_ = 0;
    int ended_ = 0;
    int interrupted_ = 0;
    bool free_running_ = false;
    bool stop_requested_ = false;
};

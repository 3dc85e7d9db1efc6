#pragma once
// What the editor holds of a speech saving while its thread runs (shell/speech_saving.h).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/speech_file.h"
#include "engine/voice_settings.h"

class SpeechEngine;

enum class SavingResult : std::uint8_t { saved, cancelled, failed };

struct SpeechSaving {
    // Given to the thread before it starts and left alone while it runs.
    std::string text;  // Windows-1251
    std::string path;  // the sound file's file-system name
    AudioFormat format = AudioFormat::wav;
    std::shared_ptr<const SpeechEngine> voice;  // the editor's loaded voice, shared
    VoiceSettings settings;                     // the editor engine's when the saving began

    std::thread thread;
    std::atomic<std::int64_t> spoken{0};  // bytes of the text rendered so far
    std::atomic<std::int32_t> cancel{0};
    std::atomic<std::int32_t> ended{0};          // raised by the thread as its last act
    SavingResult result = SavingResult::failed;  // the thread's, read once it has been joined
};

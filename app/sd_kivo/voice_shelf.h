#pragma once
// The voices the module offers, each loaded into an engine of its own the first time a
// message asks for it; voices of one folder share its tables. Once the module runs, only the
// speaking thread chooses voices.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sd_kivo/message_settings.h"
#include "app/sd_kivo/module_config.h"
#include "engine/speech_engine.h"

class SoundOutput;

class VoiceShelf {
public:
    VoiceShelf(std::vector<ModuleVoice> voices, SoundOutput& output);
    ~VoiceShelf();

    const std::vector<ModuleVoice>& voices() const { return voices_; }

    // Loads the default voice; false, with the reason in error, when it cannot be used.
    bool load_default(std::string& error);

    // The voice named synthesis_voice, else the default one; a voice that cannot be loaded
    // is named in error and the default voice serves instead.
    SpeechEngine& choose(const std::string& synthesis_voice, std::string& error);

    // The chosen voice's own speed and timbre.
    const VoiceSettings& base() const { return loaded_[current_]->base; }

private:
    struct LoadedVoice {
        std::unique_ptr<SpeechEngine> engine;
        VoiceSettings base;  // the voice's own settings
    };

    bool load(std::size_t index, std::string& error);
    const LoadedVoice* loaded_from(const std::filesystem::path& folder) const;

    std::vector<ModuleVoice> voices_;
    SoundOutput& output_;
    std::vector<std::unique_ptr<LoadedVoice>> loaded_;
    std::vector<bool> failed_;
    std::size_t current_ = 0;
};

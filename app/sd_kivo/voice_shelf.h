#pragma once
// The voices the module offers, each loaded into an engine of its own the first time a
// message asks for it. A voice's file names are relative to its folder, so the process's
// current directory is the folder of the voice last chosen; only the speaking thread
// chooses voices once the module runs.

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
    // is named in error and the default voice serves instead. Enters the voice's folder.
    SpeechEngine& choose(const std::string& synthesis_voice, std::string& error);

    // The chosen voice's own speed and timbre.
    const VoiceBase& base() const { return loaded_[current_]->base; }

private:
    struct LoadedVoice {
        std::unique_ptr<SpeechEngine> engine;
        VoiceBase base;
        std::string folder;
    };

    bool load(std::size_t index, std::string& error);
    bool enter(std::size_t index);

    std::vector<ModuleVoice> voices_;
    SoundOutput& output_;
    std::vector<std::unique_ptr<LoadedVoice>> loaded_;
    std::vector<bool> failed_;
    std::size_t current_ = 0;
    std::size_t entered_ = static_cast<std::size_t>(-1);
};

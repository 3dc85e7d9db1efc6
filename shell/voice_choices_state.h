#pragma once
// The voice choices the editor remembers (shell/voice_choices.h).

#include <vector>

#include "engine/voice_settings.h"

// At most one value for each setting, the last one chosen.
struct VoiceChoices {
    std::vector<SettingStore> stores;
};

#pragma once
// The settings speech-dispatcher sends before every message, and how they become the
// engine's own settings.
//
//   rate  -100..100  speed_factor = the voice's own factor * 3^(-rate/100): 100 is three
//                    times as fast, -100 three times as slow; 0 keeps the voice as it is.
//   pitch -100..100  timbre_factor = the voice's own factor * 2^(-pitch/100), kept in 0.5..2.1:
//                    higher pitch, a thinner and higher voice; 0 keeps the voice as it is.
//   volume -100..100 0 (speech-dispatcher's normal) plays the voice as rendered; below it
//                    the gain falls to silence at -100, above it rises to 1.5 at 100
//                    (saturating at the 16-bit range, which the default voice never reaches).

#include <cstdint>
#include <string>
#include <string_view>

#include "app/sd_kivo/speech_text.h"
#include "engine/speech_engine.h"
#include "engine/voice_settings.h"

struct MessageSettings {
    int rate = 0;
    int pitch = 0;
    int volume = 100;
    PunctuationMode punctuation = PunctuationMode::none;
    bool spelling = false;
    std::string synthesis_voice;  // empty: chosen by language, else the default voice
    std::string language;
};

enum class SettingResult { applied, ignored, invalid };

// One "name=value" line of a SET block. Names the module has no use for are ignored;
// a value outside its range or of the wrong kind is invalid and changes nothing.
SettingResult apply_setting(MessageSettings& settings, std::string_view name,
                            std::string_view value);

// Sets the engine's speed and timbre for the message from base, the voice's own settings as
// its configuration left them. Rate and pitch 0 give exactly the voice's own settings.
void apply_to_engine(SpeechEngine& engine, const VoiceSettings& base,
                     const MessageSettings& settings);

float volume_gain(int volume);

/*
 * Turns named text settings into numbers and modes, then into the engine's factors. apply_setting
 * handles one name and value, and an invalid value leaves the settings as they were.
 * apply_to_engine combines rate and pitch with the base voice settings; volume is not among what
 * it sets, and volume_gain converts it separately.
 */
#include "app/sd_kivo/message_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

std::optional<int> percent(std::string_view value) {
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // The whole value must be a number: "10x", "" and "+5" are invalid, and 101 is refused, not
    // clamped.
    if (error != std::errc() || stop != end || number < -100 || number > 100) {
        return std::nullopt;
    }
    return number;
}

std::optional<PunctuationMode> punctuation(std::string_view value) {
    if (value == "none") return PunctuationMode::none;
    if (value == "some") return PunctuationMode::some;
    if (value == "most") return PunctuationMode::most;
    if (value == "all") return PunctuationMode::all;
    return std::nullopt;
}

SettingResult set_percent(int& target, std::string_view value) {
    const std::optional<int> number = percent(value);
    if (!number) {
        return SettingResult::invalid;
    }
    target = *number;
    return SettingResult::applied;
}

}  // namespace

SettingResult apply_setting(MessageSettings& settings, std::string_view name,
                            std::string_view value) {
    if (name == "rate") {
        return set_percent(settings.rate, value);
    }
    if (name == "pitch") {
        return set_percent(settings.pitch, value);
    }
    if (name == "volume") {
        return set_percent(settings.volume, value);
    }
    if (name == "punctuation_mode") {
        const std::optional<PunctuationMode> mode = punctuation(value);
        if (!mode) {
            return SettingResult::invalid;
        }
        settings.punctuation = *mode;
        return SettingResult::applied;
    }
    if (name == "spelling_mode") {
        if (value != "on" && value != "off") {
            return SettingResult::invalid;
        }
        settings.spelling = value == "on";
        return SettingResult::applied;
    }
    if (name == "synthesis_voice" || name == "language") {
        std::string& target = name == "language" ? settings.language : settings.synthesis_voice;
        // The word NULL clears the name instead of being stored.
        target = value == "NULL" ? std::string() : std::string(value);
        return SettingResult::applied;
    }
    return SettingResult::ignored;  // pitch_range, cap_let_recogn, voice (a voice type), ...
}

void apply_to_engine(SpeechEngine& engine, const VoiceSettings& base,
                     const MessageSettings& settings) {
    // Zero copies the base back, its switch included, so that a rate set on the engine by an
    // earlier call does not linger.
    if (settings.rate == 0) {
        engine.settings.speed_on = base.speed_on;
        engine.settings.speed_factor = base.speed_factor;
    } else {
        // A base factor counts only while its switch is on. The scale is exponential and a higher
        // rate gives a smaller factor: 100 divides by 3, -100 multiplies by 3, and a base of 1.2
        // at rate 50 gives about 0.69.
        const float own = base.speed_on != 0 ? base.speed_factor : 1.0f;
        engine.settings.speed_factor =
            own * static_cast<float>(std::pow(3.0, -settings.rate / 100.0));
        engine.settings.speed_on = 1;
    }
    if (settings.pitch == 0) {
        engine.settings.timbre_on = base.timbre_on;
        engine.settings.timbre_factor = base.timbre_factor;
    } else {
        // A base factor that is zero or negative would spoil the product, so 1 replaces it.
        const float own =
            base.timbre_on != 0 && base.timbre_factor > 0.0f ? base.timbre_factor : 1.0f;
        const double factor = own * std::pow(2.0, -settings.pitch / 100.0);
        // Pitch 100 halves the factor and -100 doubles it; the clamp acts on the product with the
        // base, so 1.5 at -100 gives 3.0 and is held to 2.1.
        engine.settings.timbre_factor = static_cast<float>(std::clamp(factor, 0.5, 2.1));
        engine.settings.timbre_on = 1;
    }
}

// Two straight slopes that meet at gain 1 for volume 0: -100 gives 0, -50 gives 0.5 and 100 gives
// 1.5. The upper slope is half as steep, and volumes out of range are clamped first.
float volume_gain(int volume) {
    const int v = std::clamp(volume, -100, 100);
    return v <= 0 ? static_cast<float>(v + 100) / 100.0f : 1.0f + static_cast<float>(v) / 200.0f;
}

#pragma once
// The eight kinds of voice setting a command stores: the voice menus, the choices file, the
// speech saving, speech to WAV, sd_kivo's rate and pitch and kivo-say's options all go through
// this record and its table, so a new kind is added here once.

#include <cstdint>
#include <string_view>

#include "engine/speech_engine.h"

enum class VoiceSetting : std::uint8_t {
    speed_on,
    speed_factor,
    timbre_on,
    timbre_factor,
    transitions_off,
    transition_step,
    utterance_length,
    periods,
};

// The settings that one group of the voice menus shows with its check mark.
enum class VoiceGroup : std::uint8_t { speed, timbre, transitions, utterance, periods };

// A plain copy of the engine's voice settings; the defaults are a new engine's.
struct VoiceSettings {
    std::int32_t speed_on = 0;
    float speed_factor = 1.0f;
    std::int32_t timbre_on = 0;
    float timbre_factor = -1.0f;
    std::int32_t transitions_off = 0;
    float transition_step = 0.0f;
    std::int32_t utterance_length = 300;
    std::int32_t periods = -1;

    bool operator==(const VoiceSettings&) const = default;
};

// One kind: its name in the choices file, its group, and its member in the record and in the
// engine's settings; a whole-number kind has the `whole` members, the others the `real` ones.
struct VoiceSettingRow {
    VoiceSetting kind;
    const char* name;
    VoiceGroup group;
    std::int32_t VoiceSettings::*whole;
    float VoiceSettings::*real;
    Setting RenderSettings::*engine_whole;
    FloatSetting RenderSettings::*engine_real;
};

namespace voice_setting_row {
constexpr VoiceSettingRow whole(VoiceSetting kind, const char* name, VoiceGroup group,
                                std::int32_t VoiceSettings::*member,
                                Setting RenderSettings::*engine_member) {
    return {kind, name, group, member, nullptr, engine_member, nullptr};
}
constexpr VoiceSettingRow real(VoiceSetting kind, const char* name, VoiceGroup group,
                               float VoiceSettings::*member,
                               FloatSetting RenderSettings::*engine_member) {
    return {kind, name, group, nullptr, member, nullptr, engine_member};
}
}  // namespace voice_setting_row

// In the order of VoiceSetting.
inline constexpr VoiceSettingRow voice_setting_rows[] = {
    voice_setting_row::whole(VoiceSetting::speed_on, "speed_on", VoiceGroup::speed,
                             &VoiceSettings::speed_on, &RenderSettings::speed_on),
    voice_setting_row::real(VoiceSetting::speed_factor, "speed_factor", VoiceGroup::speed,
                            &VoiceSettings::speed_factor, &RenderSettings::speed_factor),
    voice_setting_row::whole(VoiceSetting::timbre_on, "timbre_on", VoiceGroup::timbre,
                             &VoiceSettings::timbre_on, &RenderSettings::timbre_on),
    voice_setting_row::real(VoiceSetting::timbre_factor, "Tembre", VoiceGroup::timbre,
                            &VoiceSettings::timbre_factor, &RenderSettings::timbre_factor),
    voice_setting_row::whole(VoiceSetting::transitions_off, "transitions_off",
                             VoiceGroup::transitions, &VoiceSettings::transitions_off,
                             &RenderSettings::transitions_off),
    voice_setting_row::real(VoiceSetting::transition_step, "transition_step",
                            VoiceGroup::transitions, &VoiceSettings::transition_step,
                            &RenderSettings::transition_step),
    voice_setting_row::whole(VoiceSetting::utterance_length, "utterance_length",
                             VoiceGroup::utterance, &VoiceSettings::utterance_length,
                             &RenderSettings::utterance_length),
    voice_setting_row::whole(VoiceSetting::periods, "periods", VoiceGroup::periods,
                             &VoiceSettings::periods, &RenderSettings::periods),
};

constexpr const VoiceSettingRow& voice_setting_row_of(VoiceSetting kind) {
    return voice_setting_rows[static_cast<std::size_t>(kind)];
}

// The kind with this name in the choices file; false when none has it.
constexpr bool voice_setting_named(std::string_view name, VoiceSetting& kind) {
    for (const VoiceSettingRow& row : voice_setting_rows) {
        if (name == row.name) {
            kind = row.kind;
            return true;
        }
    }
    return false;
}

// One value of a kind; a whole-number kind takes the value's whole part.
struct SettingStore {
    VoiceSetting setting;
    float value;
};

void store_setting(VoiceSettings& settings, SettingStore store);
float setting_value(const VoiceSettings& settings, VoiceSetting kind);

VoiceSettings voice_settings(const SpeechEngine& engine);
void apply_voice_settings(SpeechEngine& engine, const VoiceSettings& settings);

// The same one store and one value on the engine itself.
void store_setting(SpeechEngine& engine, SettingStore store);
float setting_value(const SpeechEngine& engine, VoiceSetting kind);

/*
 * Moves voice settings between the plain record and the engine through one table, whose rows point
 * to the members on both sides. A row with a whole-number member takes the integer branch, any
 * other the float branch. Lookup by kind indexes the table directly, so its order is checked at
 * compile time.
 */
#include "engine/voice_settings.h"

namespace {

constexpr bool rows_in_kind_order() {
    std::size_t at = 0;
    for (const VoiceSettingRow& row : voice_setting_rows) {
        // Exactly one of whole and real may be set, and engine_whole must go with whole, since the
        // functions below test whole alone to choose a branch.
        if (static_cast<std::size_t>(row.kind) != at++ ||
            (row.whole == nullptr) == (row.real == nullptr) ||
            (row.whole == nullptr) != (row.engine_whole == nullptr)) {
            return false;
        }
    }
    // The last kind is 7, so 8 rows must have passed; a row missing at the end fails here.
    return at == static_cast<std::size_t>(VoiceSetting::periods) + 1;
}
static_assert(rows_in_kind_order());

}  // namespace

void store_setting(VoiceSettings& settings, SettingStore store) {
    const VoiceSettingRow& row = voice_setting_row_of(store.setting);
    if (row.whole != nullptr) {
        settings.*row.whole = static_cast<std::int32_t>(store.value);
    } else {
        settings.*row.real = store.value;
    }
}

float setting_value(const VoiceSettings& settings, VoiceSetting kind) {
    const VoiceSettingRow& row = voice_setting_row_of(kind);
    // A float holds whole numbers exactly up to 16,777,216; larger ones may come back rounded.
    return row.whole != nullptr ? static_cast<float>(settings.*row.whole) : settings.*row.real;
}

VoiceSettings voice_settings(const SpeechEngine& engine) {
    VoiceSettings settings;
    for (const VoiceSettingRow& row : voice_setting_rows) {
        if (row.whole != nullptr) {
            settings.*row.whole = (engine.settings.*row.engine_whole).load();
        } else {
            settings.*row.real = (engine.settings.*row.engine_real).load();
        }
    }
    return settings;
}

// Every row is written, so to change one kind start from voice_settings(engine): a fresh record
// would reset the others to its defaults.
void apply_voice_settings(SpeechEngine& engine, const VoiceSettings& settings) {
    for (const VoiceSettingRow& row : voice_setting_rows) {
        if (row.whole != nullptr) {
            engine.settings.*row.engine_whole = settings.*row.whole;
        } else {
            engine.settings.*row.engine_real = settings.*row.real;
        }
    }
}

void store_setting(SpeechEngine& engine, SettingStore store) {
    const VoiceSettingRow& row = voice_setting_row_of(store.setting);
    if (row.whole != nullptr) {
        engine.settings.*row.engine_whole = static_cast<std::int32_t>(store.value);
    } else {
        engine.settings.*row.engine_real = store.value;
    }
}

float setting_value(const SpeechEngine& engine, VoiceSetting kind) {
    const VoiceSettingRow& row = voice_setting_row_of(kind);
    return row.whole != nullptr ? static_cast<float>(engine.settings.*row.engine_whole)
                                : (engine.settings.*row.engine_real).load();
}

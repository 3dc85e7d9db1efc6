// The voice-settings record: its defaults are a new engine's, and each kind reaches its own
// member of the engine and of the record, and no other.

#include "engine/voice_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kivo_test {
namespace {

TEST(VoiceSettingsRecord, TheRecordsDefaultsAreANewEnginesSettings) {
    const SpeechEngine engine(nullptr);
    EXPECT_EQ(voice_settings(engine), VoiceSettings{});
}

TEST(VoiceSettingsRecord, EachKindStoresIntoItsOwnMemberOnly) {
    for (const VoiceSettingRow& row : voice_setting_rows) {
        SCOPED_TRACE(row.name);
        SpeechEngine engine(nullptr);
        const VoiceSettings before = voice_settings(engine);
        store_setting(engine, {row.kind, 7.75f});
        const bool whole = row.whole != nullptr;
        EXPECT_EQ(setting_value(engine, row.kind), whole ? 7.0f : 7.75f);

        VoiceSettings expected = before;
        store_setting(expected, {row.kind, 7.75f});
        EXPECT_EQ(setting_value(expected, row.kind), whole ? 7.0f : 7.75f);
        EXPECT_EQ(voice_settings(engine), expected);  // the other seven are as they were
        EXPECT_NE(expected, before);

        VoiceSetting named{};
        ASSERT_TRUE(voice_setting_named(row.name, named));
        EXPECT_EQ(named, row.kind);
    }
    VoiceSetting none{};
    EXPECT_FALSE(voice_setting_named("Tembre ", none));
}

TEST(VoiceSettingsRecord, ApplyingAReadRecordCopiesEveryKindExactly) {
    SpeechEngine from(nullptr);
    from.settings.speed_on = 1;
    from.settings.speed_factor = 0.66f;
    from.settings.timbre_on = 2;
    from.settings.timbre_factor = 1.42f;
    from.settings.transitions_off = 3;
    from.settings.transition_step = 0.12f;
    from.settings.utterance_length = 100000;
    from.settings.periods = -16777217;  // not a float: copied as the whole number it is
    SpeechEngine to(nullptr);
    apply_voice_settings(to, voice_settings(from));
    EXPECT_EQ(voice_settings(to), voice_settings(from));
    EXPECT_EQ(to.settings.periods, -16777217);
    EXPECT_EQ(to.settings.utterance_length, 100000);
}

}  // namespace
}  // namespace kivo_test

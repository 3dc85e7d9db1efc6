#pragma once
// The command ID of the voice settings item with this menu label; the test fails on a label
// that no item has.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "resources/voice_setting_items.h"

inline std::uint16_t voice_setting_id(std::string_view label) {
    for (const VoiceSettingItem& item : voice_setting_items) {
        if (label == item.label) {
            return item.id;
        }
    }
    ADD_FAILURE() << "no voice settings item is labelled " << label;
    return 0;
}

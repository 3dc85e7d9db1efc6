#include "platform/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteSurvivesTheRoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(utf8_to_cp1251(cp1251_to_utf8(all)), all);
}

TEST(Cp1251, MapsCyrillicAndReplacesWhatItLacks) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    } cases[] = {
        {"Аз", "\xC0\xE7"},
        {"ёЁ№", "\xB8\xA8\xB9"},
        {"日本", "??"},
        {"\xC3", "?"},          // a lead byte with nothing after it
        {"a\x80z", "a?z"},      // a stray continuation byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_cp1251(c.utf8), c.cp1251) << c.utf8;
    }
}

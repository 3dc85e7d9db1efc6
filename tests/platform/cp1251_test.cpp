/*
 * Converts texts between UTF-8 and Windows-1251 and compares the exact bytes. Both tables give
 * each UTF-8 input with its expected output, once for plain text and once for speech.
 */
#include "platform/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteSurvivesTheRoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // Comparing two std::string values covers all 256 bytes; a C string comparison would stop at
    // the first one, which is zero.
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

// A character without a byte of its own becomes a space here instead of '?', while a written '?'
// stays.
TEST(Cp1251, SpeechTextKeepsTheWrittenStressAndPausesForTheRest) {
    struct Case {
        const char* utf8;
        const char* speech;
    } cases[] = {
        {"ма\u0301йка", "\xEC\xE0\x98\xE9\xEA\xE0"},  // the mark in the accent's own byte
        {"ду\u0300ма", "\xE4\xF3\x98\xEC\xE0"},
        {"ѝ Ѝ", "\xE8 \xC8"},
        {"日?", " ?"},
        {"a\x80z", "a z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_speech_text(c.utf8), c.speech) << c.utf8;
    }
}

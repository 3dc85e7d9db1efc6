/*
 * Checks UTF-8 validation against well-formed and malformed byte strings, then decodes a text and
 * encodes it again.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, OnlyWellFormedSequencesAreValid) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // The overlong slash would decode to 0x2F, which has a one-byte form, and the surrogate to
    // U+D800.
    const Case cases[] = {
        {"ascii", "plain text\r\n", true},
        {"cyrillic, euro, omega, emoji", "Здравей €Ω😀", true},
        {"the largest code point", "\xF4\x8F\xBF\xBF", true},
        {"a lone continuation byte", "a\x80", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a sequence cut at the end", "\xD0", false},
        {"Windows-1251 Cyrillic", "\xC7\xE4\xF0\xE0\xE2\xE5\xE9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    }
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
    const std::string text = "aЖ€😀";
    std::string again;
    // The loop has no step of its own: decode_utf8 moves the index past each character, here by 1,
    // 2, 3 and 4 bytes.
    for (std::size_t at = 0; at < text.size();) {
        append_utf8(again, decode_utf8(text, at));
    }
    EXPECT_EQ(again, text);
    std::size_t at = 0;
    EXPECT_EQ(decode_utf8("\xFF"
                          "a",
                          at),
              replacement_character);
    // A malformed byte is passed over alone, so the letter after it can still be read.
    EXPECT_EQ(at, 1u);
}

}  // namespace

/*
 * Turns a UTF-8 literal into Windows-1251 bytes entirely during compilation. The literal travels
 * as a template argument: Utf8Literal holds its bytes, Cp1251Text decodes them and passes each
 * code point to encode, and the operator returns a pointer into the resulting constant. That
 * constant has static storage, so the pointer stays valid for the whole run.
 */
#pragma once
// "Текст"_cp1251: a UTF-8 source literal turned into its Windows-1251 bytes at compile time,
// so the program's Bulgarian texts stay readable in the source. A character the code page
// lacks does not compile.

#include <cstddef>

namespace cp1251_literal_detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N] = {};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            bytes[i] = text[i];
        }
    }
};

consteval unsigned char encode(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<unsigned char>(cp);
    }
    // А to я lie in the same order in both sets, so an offset is enough: Ж is 0x416 - 0x410 + 0xC0
    // = 0xC6.
    if (cp >= 0x410 && cp <= 0x44F) {
        return static_cast<unsigned char>(cp - 0x410 + 0xC0);
    }
    switch (cp) {
        case 0x401:
            return 0xA8;  // Ё
        case 0x451:
            return 0xB8;  // ё
        case 0xAB:
            return 0xAB;  // «
        case 0xBB:
            return 0xBB;  // »
        case 0x2013:
            return 0x96;  // –
        case 0x2014:
            return 0x97;  // —
        case 0x2026:
            return 0x85;  // …
        case 0x201E:
            return 0x84;  // „
        case 0x201C:
            return 0x93;  // “
        case 0x2116:
            return 0xB9;  // №
        case 0xA0:
            return 0xA0;
        default:
            // Reaching a throw ends constant evaluation, which is what makes the compiler reject
            // the literal.
            throw "character not in Windows-1251";
    }
}

template <Utf8Literal Source>
struct Cp1251Text {
    // The UTF-8 size is always enough, since each character shrinks to one byte.
    char bytes[sizeof(Source.bytes)] = {};
    consteval Cp1251Text() {
        std::size_t out = 0;
        // Stops before the literal's terminating zero, which is added again after the loop.
        for (std::size_t i = 0; i + 1 < sizeof(Source.bytes);) {
            auto lead = static_cast<unsigned char>(Source.bytes[i]);
            char32_t cp = lead;
            std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            if (extra > 0) {
                // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for
                // one, two or three following bytes.
                cp = lead & (0x3F >> extra);
            }
            for (std::size_t k = 1; k <= extra; ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(Source.bytes[i + k]) & 0x3F);
            }
            i += extra + 1;
            bytes[out++] = static_cast<char>(encode(cp));
        }
        bytes[out] = '\0';
    }
};

template <Utf8Literal Source>
inline constexpr Cp1251Text<Source> cp1251_text{};

}  // namespace cp1251_literal_detail

template <cp1251_literal_detail::Utf8Literal Source>
constexpr const char* operator""_cp1251() {
    return cp1251_literal_detail::cp1251_text<Source>.bytes;
}

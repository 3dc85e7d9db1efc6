/*
 * Checks, decodes and encodes UTF-8. Validation and decoding both rest on utf8_sequence_length, so
 * they agree on what is well formed. It and decode_utf8 read bytes[at] unchecked, so at must lie
 * inside the view.
 */
#include "platform/utf8.h"

namespace {

unsigned char byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    unsigned char lead = byte_at(bytes, at);
    if (lead < 0x80) {
        return 1;
    }
    // 0x80 to 0xC1 cannot lead: they are continuation bytes or would start an overlong two-byte
    // form. From 0xF5 up the code point would pass U+10FFFF.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // A sequence cut off by the end counts as malformed, which also keeps the reads below inside
    // the view.
    if (length == 0 || at + length > bytes.size()) {
        return 0;
    }
    unsigned char second = byte_at(bytes, at + 1);
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!is_continuation(byte_at(bytes, at + k))) {
            return 0;
        }
    }
    return length;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (byte_at(bytes, at) < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

char32_t decode_utf8(std::string_view bytes, std::size_t& at) {
    unsigned char lead = byte_at(bytes, at);
    std::size_t length = utf8_sequence_length(bytes, at);
    // A malformed byte still moves at by one, so a decoding loop progresses and can pick up again
    // at the next byte.
    if (length <= 1) {
        ++at;
        return length == 1 ? lead : replacement_character;
    }
    // The mask keeps the lead's payload bits, 0x0F for length 3. E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        code_point = (code_point << 6) | (byte_at(bytes, at + k) & 0x3F);
    }
    at += length;
    return code_point;
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) {
        code_point = replacement_character;
    }
    // The bounds lie just past what 7, 11 and 16 payload bits hold, so each code point gets its
    // shortest form, the only one the validation accepts.
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

#pragma once
// UTF-8 as documents hold it: strict validation (no overlong forms, no surrogates, nothing
// above U+10FFFF), decoding and encoding.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char32_t replacement_character = 0xFFFD;
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The length of the well-formed sequence that starts at bytes[at], 0 when none does.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);
bool is_valid_utf8(std::string_view bytes);

// Decodes the sequence at bytes[at] and moves at past it; a malformed byte gives U+FFFD and
// is passed over alone.
char32_t decode_utf8(std::string_view bytes, std::size_t& at);
// Surrogates, which UTF-8 cannot hold, go out as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

#pragma once
// Windows-1251 <-> Unicode. The table is complete: every byte value maps to its own code
// point and back, so any byte string survives a round trip through Unicode text.

#include <cstdint>
#include <string>
#include <string_view>

char16_t cp1251_to_unicode(unsigned char byte);
// A character Windows-1251 lacks becomes '?'.
unsigned char unicode_to_cp1251(char32_t code_point);

// A character Windows-1251 lacks, and a byte that is not UTF-8, become unstorable.
std::string utf8_to_cp1251(std::string_view utf8, char unstorable = '?');
std::string cp1251_to_utf8(std::string_view text);

// The speech reads the byte image, where a character Windows-1251 lacks stands as '?'. It
// hears instead: a written stress mark (U+0301, U+0300) as written_stress_mark, at the place
// of the mark, so that the word keeps its length and its highlighting; ѝ and Ѝ as и and И;
// anything else as a space, a pause rather than a question.
inline constexpr char written_stress_mark = '\x98';  // the one byte Windows-1251 leaves unused
char speech_byte(char32_t code_point);

// UTF-8 as the speech reads it, each character Windows-1251 lacks as speech_byte says.
std::string utf8_to_speech_text(std::string_view utf8);

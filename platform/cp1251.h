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

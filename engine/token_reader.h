#pragma once
// Whitespace-separated tokens of the voice's table files: integers, floats and words.
// A token of the wrong kind, like the end of the file, makes a read return false; the
// caller then stops reading that file.

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t token_max_bytes = 4096;  // longer tokens are cut when stored

// Reads the next token into buffer (cut to capacity - 1 bytes, always NUL-terminated).
// Returns the token's full length, or 0 at the end of the file.
std::size_t read_token(std::FILE* file, char* buffer, std::size_t capacity);

bool read_int_token(std::FILE* file, std::int32_t& value);
bool read_float_token(std::FILE* file, float& value);
// A word longer than its field is cut to the field.
bool read_word_token(std::FILE* file, char* field, std::size_t field_size);

bool parse_int_token(const char* token, std::int32_t& value);
bool parse_float_token(const char* token, float& value);

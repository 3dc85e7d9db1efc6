#pragma once
// Whitespace-separated tokens of the voice's table files: integers, floats and words, read
// from the file's bytes in memory (each file is read with one read). A token of the wrong
// kind, like the end of the text, makes a read return false; the caller then stops reading
// that file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t token_max_bytes = 4096;  // longer tokens are cut when stored

// A table file's bytes and how far its tokens have been read.
struct TokenText {
    std::string bytes;
    std::size_t at = 0;

    bool ended() const { return at >= bytes.size(); }
    void end() { at = bytes.size(); }
    void rewind() { at = 0; }
};

// The whole file as open_voice_fd admits it; false, with text empty, when it is refused or
// cannot be read.
bool read_token_text(const char* path, std::uint64_t size_limit, TokenText& text);

// The first space (blank, tab, line end, vertical tab or form feed) at or after at, or end.
const char* token_space(const char* at, const char* end);

// The next token as it lies in the text; empty at its end.
std::string_view next_token(TokenText& text);

// Reads the next token into buffer (cut to capacity - 1 bytes, always NUL-terminated).
// Returns the token's full length, or 0 at the end of the text.
std::size_t read_token(TokenText& text, char* buffer, std::size_t capacity);

bool read_int_token(TokenText& text, std::int32_t& value);
bool read_float_token(TokenText& text, float& value);
// A word longer than its field is cut to the field.
bool read_word_token(TokenText& text, char* field, std::size_t field_size);

bool parse_int_token(const char* token, std::int32_t& value);
bool parse_float_token(const char* token, float& value);

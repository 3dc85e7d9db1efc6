#include "engine/token_reader.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The voice's numbers are written with a decimal point, whatever the user's locale (which the
// GUI toolkit installs) says about numbers.
locale_t c_numbers() {
    static const locale_t numbers = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return numbers;
}

}  // namespace

std::size_t read_token(std::FILE* file, char* buffer, std::size_t capacity) {
    int c = std::fgetc(file);
    while (c != EOF && is_space(c)) {
        c = std::fgetc(file);
    }
    std::size_t length = 0;
    while (c != EOF && !is_space(c)) {
        if (capacity > 0 && length < capacity - 1) {
            buffer[length] = static_cast<char>(c);
        }
        ++length;
        c = std::fgetc(file);
    }
    if (capacity > 0) {
        buffer[length < capacity - 1 ? length : capacity - 1] = '\0';
    }
    return length;
}

bool parse_int_token(const char* token, std::int32_t& value) {
    if (*token == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(token, &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX ||
        !(std::isdigit(static_cast<unsigned char>(end[-1])))) {
        return false;
    }
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool parse_float_token(const char* token, float& value) {
    if (*token == '\0') {
        return false;
    }
    char* end = nullptr;
    const locale_t numbers = c_numbers();
    float parsed = numbers ? strtof_l(token, &end, numbers) : std::strtof(token, &end);
    if (*end != '\0' || end == token) {
        return false;
    }
    value = parsed;
    return true;
}

bool read_int_token(std::FILE* file, std::int32_t& value) {
    char token[64];
    std::size_t length = read_token(file, token, sizeof token);
    return length > 0 && length < sizeof token && parse_int_token(token, value);
}

bool read_float_token(std::FILE* file, float& value) {
    char token[64];
    std::size_t length = read_token(file, token, sizeof token);
    return length > 0 && length < sizeof token && parse_float_token(token, value);
}

bool read_word_token(std::FILE* file, char* field, std::size_t field_size) {
    return read_token(file, field, field_size) > 0;
}

#include "engine/token_reader.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/voice_file.h"

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The voice's numbers are written with a decimal point, whatever the user's locale (which the
// GUI toolkit installs) says about numbers.
locale_t c_numbers() {
    static const locale_t numbers = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return numbers;
}

}  // namespace

// Eight bytes are looked at together for one below 0x21, which every space is: tokens are a
// few bytes long, and a loop that ends at an unforeseen byte of each is mostly mispredicted
// jumps.
const char* token_space(const char* at, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            // The lowest byte flagged is the first below 0x21; those above it may be wrong.
            const std::uint64_t low = (word - ones * 0x21) & ~word & highs;
            if (low == 0) {
                at += 8;
                continue;
            }
            at += std::countr_zero(low) / 8;
            if (is_space(static_cast<unsigned char>(*at))) {
                return at;
            }
            ++at;  // a control character, part of the token
        }
    }
    while (at != end && !is_space(static_cast<unsigned char>(*at))) {
        ++at;
    }
    return at;
}

bool read_token_text(const char* path, std::uint64_t size_limit, TokenText& text) {
    text.bytes.clear();
    text.at = 0;
    const VoiceFile file = open_voice_fd(path, size_limit);
    if (file.fd < 0) {
        return false;
    }
    text.bytes.resize(static_cast<std::size_t>(file.size));
    const std::size_t got = read_fully(file.fd, text.bytes.data(), text.bytes.size());
    ::close(file.fd);
    text.bytes.resize(got);
    return got == static_cast<std::size_t>(file.size);
}

std::string_view next_token(TokenText& text) {
    const std::string_view bytes = text.bytes;
    std::size_t at = text.at;
    while (at < bytes.size() && is_space(bytes[at])) {
        ++at;
    }
    const std::size_t start = at;
    at = static_cast<std::size_t>(token_space(bytes.data() + at, bytes.data() + bytes.size()) -
                                  bytes.data());
    text.at = at;
    return bytes.substr(start, at - start);
}

std::size_t read_token(TokenText& text, char* buffer, std::size_t capacity) {
    const std::string_view token = next_token(text);
    if (capacity > 0) {
        const std::size_t kept = std::min(token.size(), capacity - 1);
        std::memcpy(buffer, token.data(), kept);
        buffer[kept] = '\0';
    }
    return token.size();
}

bool parse_int_token(const char* token, std::int32_t& value) {
    if (*token == '\0') {
        return false;
    }
    // Most are a few digits, which no int32 overflows under ten: strtoll is slow for them.
    std::int32_t digits = 0;
    int k = 0;
    for (; k < 10 && std::isdigit(static_cast<unsigned char>(token[k])); ++k) {
        digits = k < 9 ? digits * 10 + (token[k] - '0') : digits;
    }
    if (token[k] == '\0' && k < 10) {
        value = digits;
        return true;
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

bool read_int_token(TokenText& text, std::int32_t& value) {
    char token[64];
    std::size_t length = read_token(text, token, sizeof token);
    return length > 0 && length < sizeof token && parse_int_token(token, value);
}

bool read_float_token(TokenText& text, float& value) {
    char token[64];
    std::size_t length = read_token(text, token, sizeof token);
    return length > 0 && length < sizeof token && parse_float_token(token, value);
}

bool read_word_token(TokenText& text, char* field, std::size_t field_size) {
    return read_token(text, field, field_size) > 0;
}

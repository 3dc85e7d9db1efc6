#pragma once
// Folding Windows-1251 text to lower case: Latin A-Z and Cyrillic А-Я only. Ё (0xA8) and the
// other letters of 0x80-0xBF stay as they are.

#include <array>
#include <cstddef>

inline constexpr std::array<unsigned char, 256> lower_case_table = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        bool latin_capital = b >= 0x41 && b <= 0x5A;
        bool cyrillic_capital = b >= 0xC0 && b <= 0xDF;
        table[b] = static_cast<unsigned char>(latin_capital || cyrillic_capital ? b + 0x20 : b);
    }
    return table;
}();

inline void fold_to_lower_case(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(lower_case_table[static_cast<unsigned char>(text[i])]);
    }
}

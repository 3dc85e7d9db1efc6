#pragma once
// Accelerator table 9999: every entry is Ctrl plus a letter or a main-keyboard digit.

#include <array>
#include <cstdint>

struct Accelerator {
    char key = 0;  // 'A'..'Z' or '0'..'9'
    std::uint16_t command = 0;
};

extern const std::array<Accelerator, 18> accelerators_9999;

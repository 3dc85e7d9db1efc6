#pragma once
// The main window's accelerators: every entry is Ctrl plus a letter or a main-keyboard digit.

#include <array>
#include <cstdint>

inline constexpr std::uint16_t accelerator_table_id = 9999;

struct Accelerator {
    char key = 0;  // 'A'..'Z' or '0'..'9'
    std::uint16_t command = 0;
};

extern const std::array<Accelerator, 18> accelerators;

// Our own additions: Ctrl+Shift plus a letter, so that they never take a key of the table above.
extern const std::array<Accelerator, 3> shift_accelerators;

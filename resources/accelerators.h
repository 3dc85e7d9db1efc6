#pragma once
// The main window's accelerators, made from the command table: Ctrl plus a letter or a
// main-keyboard digit, and our own additions with Ctrl+Shift, which never take a key of the
// design's Ctrl table.

#include <cstdint>
#include <vector>

#include "resources/commands.h"

inline constexpr std::uint16_t accelerator_table_id = 9999;

struct Accelerator {
    char key = 0;  // 'A'..'Z', '0'..'9', '+', '-', or escape_key
    bool shift = false;
    std::uint16_t command = 0;
};

// Every command's key in the scheme, in the command table's order.
std::vector<Accelerator> accelerators(KeyScheme scheme = KeyScheme::kivo);

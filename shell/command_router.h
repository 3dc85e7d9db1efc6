#pragma once
// Every menu item and accelerator arrives here by its command ID; an unknown ID does nothing.

#include <cstdint>

void route_command(std::uint16_t id);

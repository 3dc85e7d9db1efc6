#pragma once
// Every menu item and accelerator arrives here by its command ID; an unknown ID does nothing.

#include <cstdint>

struct EditorState;

void route_command(EditorState& editor, std::uint16_t id);

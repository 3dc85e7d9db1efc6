#pragma once
// How the editor's window looks and answers, as the user chose it (shell/window_choices.h).

#include <cstdint>
#include <string>

#include "resources/commands.h"

inline constexpr std::int32_t smallest_text_zoom = -4;
inline constexpr std::int32_t largest_text_zoom = 8;

struct WindowChoices {
    std::int32_t text_zoom = 0;  // steps larger (negative: smaller) than the chosen font
    bool word_wrap = true;       // long lines broken at the window's edge
    KeyScheme keys = KeyScheme::kivo;
};

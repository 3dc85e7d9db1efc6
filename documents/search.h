#pragma once
// Plain forward search in the editor's text. It goes on from a remembered position, not from
// the caret, compares bytes exactly and starts again at the top after a search that found
// nothing.

#include <cstdint>

#include "platform/template_dialog.h"

class EditControl;

inline constexpr std::int32_t search_field_id = 601;
inline constexpr std::uint32_t search_again_button = 6;
inline constexpr std::uint32_t search_end_button = 2;

struct SearchState {
    char search_text[256] = {};   // the last pattern taken from the dialog, at most 254 bytes
    std::int32_t search_pos = 0;  // where the next search's first window starts
    std::int32_t hit_start = 0;
    std::int32_t hit_end = 0;
    EditControl* search_target = nullptr;  // read for the text length, selected and scrolled
};

inline SearchState search_state;

// Searches search_target from search_pos for the zero-terminated pattern, asking edit for one
// window of the pattern's length at a time. A hit sets hit_start, hit_end and search_pos (one
// past the hit's start, so overlapping occurrences are found), scrolls the hit's line to the
// top and returns true. A failure returns search_pos to 0, except on an empty text.
bool find_next(EditControl& edit, const char* pattern);

// Selects the last hit in search_target and keeps it visible without the focus.
void select_hit();

// The procedure of dialog 600.
bool search_dialog_proc(Dialog& dialog, const DialogEvent& event);

// Command 9080: the last pattern again, without the dialog.
void search_again();

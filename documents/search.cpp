#include "documents/search.h"

#include <cstring>
#include <memory>

#include "platform/edit_control.h"
#include "platform/gui_globals.h"

namespace {

// Index of the first byte from 1 on that equals first, or length when there is none.
std::int32_t skip_to_first_byte(const char* window, std::int32_t length, char first) {
    std::int32_t i = 1;
    while (i < length && window[i] != first) {
        ++i;
    }
    return i;
}

std::int32_t matching_bytes(const char* window, const char* pattern, std::int32_t length) {
    std::int32_t i = 1;
    while (i < length && window[i] == pattern[i]) {
        ++i;
    }
    return i;
}

void scroll_line_to_top(EditControl& edit, std::int32_t position) {
    const std::int32_t line = edit.line_from_position(position);
    const std::int32_t first_visible = edit.first_visible_line();
    const std::int32_t line_begin = edit.line_start(line);
    search_state.search_target->scroll_by(position - line_begin, line - first_visible);
}

}  // namespace

bool find_next(EditControl& edit, const char* pattern) {
    const auto length = static_cast<std::int32_t>(std::strlen(pattern));
    const std::int64_t total = search_state.search_target->text_length();
    if (total == 0) {
        return false;
    }
    auto window = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    std::int64_t start = search_state.search_pos;
    for (;;) {
        if (start + length > total) {
            search_state.search_pos = 0;
            return false;
        }
        const auto from = static_cast<std::int32_t>(start);
        edit.text_range(from, from + length, window.get(), length + 1);
        if (length >= 1 && window[0] != pattern[0]) {
            start += skip_to_first_byte(window.get(), length, pattern[0]);
            continue;
        }
        if (length == 0 || matching_bytes(window.get(), pattern, length) == length) {
            search_state.hit_start = from;
            search_state.hit_end = from + length;
            search_state.search_pos = from + 1;
            scroll_line_to_top(edit, from);
            return true;
        }
        // A candidate may begin inside the matched prefix (aab in aaab): move on by one and let
        // the first-byte scan skip ahead. The moved window's bytes but its last are already
        // here, so the scan runs over them; up to the next first byte, or a window further.
        start += skip_to_first_byte(window.get(), length, pattern[0]);
    }
}

void select_hit() {
    search_state.search_target->set_selection(search_state.hit_start, search_state.hit_end);
    search_state.search_target->keep_selection_visible();
}

bool search_dialog_proc(Dialog& dialog, const DialogEvent& event) {
    if (event.message == DialogMessage::init) {
        dialog.set_item_text(search_field_id, search_state.search_text);
        return true;
    }
    if (event.command == search_again_button) {
        dialog.item_text(search_field_id, search_state.search_text, 255);
        char pattern[sizeof search_state.search_text];
        std::memcpy(pattern, search_state.search_text, sizeof pattern);
        if (find_next(*search_state.search_target, pattern)) {
            select_hit();
        }
        return true;
    }
    if (event.command == search_end_button) {
        dialog.end(2);
        return true;
    }
    return false;
}

void search_again() {
    search_state.search_target = edit_control;
    if (find_next(*edit_control, search_state.search_text)) {
        select_hit();
    }
}

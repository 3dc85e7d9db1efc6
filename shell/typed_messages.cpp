#include "shell/typed_messages.h"

#include <algorithm>
#include <cstring>

#include "platform/main_window.h"
#include "resources/dialog_templates.h"
#include "shell/template_dialogs.h"
#include "shell/timer_ids.h"

namespace {

std::int32_t copy_cut(char (&field)[256], const char* text) {
    const std::size_t length = strnlen(text, sizeof field - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
    return static_cast<std::int32_t>(length);
}

// The first shown bytes of text, or all of it once shown reaches its length.
const char* prefix(char (&work)[256], const char* text, std::int32_t length, std::int32_t shown) {
    const std::int32_t count = std::clamp(shown, 0, length);
    std::memcpy(work, text, static_cast<std::size_t>(count));
    work[count] = '\0';
    return work;
}

}  // namespace

std::int32_t show_typed_message(TypingState& state, MainWindow* owner, const char* text,
                                const char* caption, std::uint16_t template_id) {
    state.owner = owner;
    state.text_length = copy_cut(state.text, text);
    state.caption_length = copy_cut(state.caption, caption);
    state.text_shown = 0;
    state.caption_shown = 0;
    // Two empty strings would divide by zero: they count as one byte.
    const std::int32_t total = std::max(1, state.text_length + state.caption_length);
    state.interval = (600 / total) / 2;
    state.owner->stop_timer(timer_id::typing);
    // A 0 ms timer would tick on every pass of the event loop, and it goes on idling when the
    // dialog is closed early: 1 ms is the shortest real period.
    state.owner->start_timer(timer_id::typing, std::max(1, state.interval));
    const std::int32_t result =
        run_template_dialog(owner, template_id, [&state](Dialog& dialog, const DialogEvent& event) {
            return typed_message_proc(state, dialog, event);
        });
    state.dialog = nullptr;
    return result;
}

bool typed_message_proc(TypingState& state, Dialog& dialog, const DialogEvent& event) {
    if (event.message == DialogMessage::init) {
        state.dialog = &dialog;
        return true;
    }
    if (is_command(event, ok_button) || is_command(event, end_button)) {
        dialog.end(static_cast<std::int32_t>(event.command));
        return true;
    }
    return false;
}

void typed_message_tick(TypingState& state, std::uint16_t id) {
    if (id != timer_id::typing) {
        return;
    }
    Dialog* dialog = state.dialog;
    if (dialog == nullptr) {
        return;
    }
    char work[256];
    dialog->set_item_text(typed_text_item,
                          prefix(work, state.text, state.text_length, state.text_shown));
    dialog->set_title(prefix(work, state.caption, state.caption_length, state.caption_shown));
    state.text_shown += 2;
    state.caption_shown += 2;
    if (state.text_shown > state.text_length + 1 &&
        state.caption_shown > state.caption_length + 1) {
        state.owner->stop_timer(timer_id::typing);
    }
}

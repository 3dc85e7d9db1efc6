/*
 * Runs searches from the dialog and from the "search again" command over one SearchState, which
 * carries the pattern and the next start from call to call. Both routes end in
 * search_from_position, so either continues where the other left off.
 */
#include "shell/search_commands.h"

#include <cstring>

#include "platform/edit_control.h"
#include "resources/dialog_templates.h"
#include "shell/status_messages.h"
#include "shell/template_dialogs.h"

namespace {

void scroll_line_to_top(EditControl& edit, std::int32_t position) {
    const std::int32_t line = edit.line_from_position(position);
    const std::int32_t first_visible = edit.first_visible_line();
    const std::int32_t line_begin = edit.line_start(line);
    edit.scroll_by(position - line_begin, line - first_visible);
}

}  // namespace

bool search_from_position(SearchState& search, EditControl& edit) {
    const std::optional<SearchHit> hit = find_next(edit, search.search_text, search.search_pos);
    show_status(search.status_line,
                hit ? status_message::found : status_message::nothing_more_found);
    if (!hit) {
        if (edit.text_length() != 0) {
            search.search_pos = 0;
        }
        return false;
    }
    search.hit = *hit;
    // Searching for "aa" in "aaa" hits at 0, goes on from 1 and hits there too.
    search.search_pos = hit->start + 1;
    scroll_line_to_top(edit, hit->start);
    edit.set_selection(hit->start, hit->end);
    edit.keep_selection_visible();
    return true;
}

void open_search_dialog(MainWindow* owner, SearchState& search, EditControl& edit) {
    // Both objects are captured by reference and must outlive the dialog.
    run_template_dialog(owner, search_template,
                        [&search, &edit](Dialog& dialog, const DialogEvent& event) {
                            return search_dialog_proc(search, edit, dialog, event);
                        });
}

bool search_dialog_proc(SearchState& search, EditControl& edit, Dialog& dialog,
                        const DialogEvent& event) {
    if (event.message == DialogMessage::init) {
        dialog.set_item_text(search_field_item, search.search_text);
        return true;
    }
    if (is_command(event, search_again_button)) {
        dialog.item_text(search_field_item, search.search_text, sizeof search.search_text - 1);
        // The result is not needed here: the status line has been told, and the dialog stays open
        // for another try.
        search_from_position(search, edit);
        return true;
    }
    if (is_command(event, end_button)) {
        dialog.end(end_button);
        return true;
    }
    return false;
}

void search_again(SearchState& search, EditControl& edit) {
    search_from_position(search, edit);
}

/*
 * Turns each window message into work on the shared EditorState: creation fills in its control
 * pointers, and later messages pass it to the speech, saving, typing and document code. After the
 * switch, messages other than close and destroy also refresh the unsaved state and the control
 * names, so a handler need not do so itself. Close winds down speech, saving and unsaved text,
 * writes the memory file and only then destroys the window; the destroy message ends the message
 * loop.
 */
#include "shell/main_window_proc.h"

#include "documents/book_opening.h"
#include "platform/application.h"
#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/status_bar.h"
#include "shell/command_router.h"
#include "shell/control_names.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/memory_file.h"
#include "shell/speaking_commands.h"
#include "shell/speech_saving.h"
#include "shell/typed_messages.h"
#include "shell/unsaved_text.h"

namespace {

constexpr std::int32_t edit_left_margin = 10;  // pixels

void on_create(EditorState& editor, MainWindow& window) {
    editor.main_window = &window;
    EditControl* edit = window.create_edit_control();
    editor.edit_control = edit;
    edit->set_text_limit(edit_text_limit);
    edit->use_system_fixed_font();
    edit->set_left_margin(edit_left_margin);
    editor.status_bar = window.create_status_bar("Отворен свитък."_cp1251);
    // The search code reports through its own copy of this pointer, so the copy has to be made
    // after the status bar is created.
    editor.search.status_line = editor.status_bar;
    name_the_controls(editor);
    load_editor_voice(editor);
}

void on_size(EditorState& editor, const WindowEvent& event) {
    // A minimised window keeps the layout it had. The null check covers a size message that comes
    // before on_create has stored the edit control.
    if (event.size_kind == SizeKind::minimized || editor.edit_control == nullptr) {
        return;
    }
    // The bar's height is taken off the editor's: a client area 400 high with a bar of 20 leaves
    // the editor 380.
    editor.status_bar->place_along_bottom();
    editor.edit_control->place(0, 0, event.client_width,
                               event.client_height - editor.status_bar->height());
}

void on_close(EditorState& editor, MainWindow& window) {
    end_speaking_for_close(editor);
    end_speech_saving_for_close(editor);
    keep_unsaved_text_for_close(editor);
    // The rectangle is read from the window, so this must come before destroy. The result is not
    // used: a failed write does not keep the window open.
    write_memory_file(editor.memory_file, window.window_rect(), editor.document.current_path,
                      editor.document.text_code);
    window.destroy();
}

}  // namespace

void main_window_proc(EditorState& editor, MainWindow& window, const WindowEvent& event) {
    switch (event.message) {
        case WindowMessage::create:
            on_create(editor, window);
            break;
        case WindowMessage::size:
            on_size(editor, event);
            break;
        case WindowMessage::set_focus:
            if (editor.edit_control != nullptr) {
                editor.edit_control->focus();
            }
            break;
        case WindowMessage::close:
            on_close(editor, window);
            break;
        case WindowMessage::destroy:
            post_quit_message(0);
            break;
        case WindowMessage::command:
            route_command(editor, event.id);
            break;
        case WindowMessage::timer:
            // The speaking and saving ticks return false for a timer that is not theirs, and the
            // chain stops at the first function that claims the id.
            if (!speaking_timer_tick(editor, event.id) && !recovery_timer_tick(editor, event.id) &&
                !speech_saving_timer_tick(editor, event.id)) {
                typed_message_tick(editor.typing, event.id);
            }
            break;
        case WindowMessage::drop_files:
            // Only the last dropped file decides: a list ending in a book opens that book alone,
            // any other list goes on whole. The empty test comes first because back() needs an
            // element.
            if (!event.dropped_files.empty() && is_book_file(event.dropped_files.back().c_str())) {
                open_book_file(editor, event.dropped_files.back().c_str());
            } else {
                open_dropped_files(editor, event.dropped_files);
            }
            break;
        case WindowMessage::edited:
            note_text_edited(editor);
            break;
        case WindowMessage::file_changed:
            notice_outside_change(editor);
            break;
        case WindowMessage::reader_key:
            // The screen reader speaks the key: our speech gives way at once, so the two never
            // talk over each other and the key's echo never waits behind an utterance.
            stop_speaking_at_once(editor);
            break;
    }
    // on_close has destroyed the window by now, so the controls are left alone after these two
    // messages.
    if (event.message != WindowMessage::close && event.message != WindowMessage::destroy) {
        follow_unsaved_state(editor);
        name_the_controls(editor);
    }
}

/*
 * Turns a command ID into the call that carries it out, with the shared EditorState passed along.
 * route_command tests the two ID ranges first, then a few single IDs, and then offers the ID to
 * one group function after another. Each group answers true when the ID is its own, which ends the
 * search, and false to let the next one try.
 */
#include "shell/command_router.h"

#include "documents/book_opening.h"
#include "documents/document_commands.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/information_commands.h"
#include "shell/search_commands.h"
#include "shell/speaking_commands.h"
#include "shell/speech_saving.h"
#include "shell/status_messages.h"
#include "shell/stress_view.h"
#include "shell/unsaved_text.h"
#include "shell/voice_choices.h"
#include "shell/window_choices.h"

namespace {

// Neither call's result is used here; a change in editor.saves is the sign that a save took place.
// When the counter stays the same, the status bar keeps what it showed.
void save_and_tell(EditorState& editor, std::uint16_t id) {
    const int saves = editor.saves;
    id == command_id::save ? save_document(editor) : save_as_document(editor);
    if (editor.saves != saves) {
        show_status(editor.status_bar, status_message::document_saved);
    }
}

// True means that the ID belongs to this group, not that the command succeeded. The two open
// commands share one function and differ only in the text code they pass.
bool run_document_command(EditorState& editor, std::uint16_t id) {
    switch (id) {
        case command_id::new_document:
            new_document(editor);
            return true;
        case command_id::open:
            open_document_command(editor, kTextCodeCp1251);
            return true;
        case command_id::open_mik:
            open_document_command(editor, kTextCodeMik);
            return true;
        case command_id::open_book:
            open_book_command(editor);
            return true;
        case command_id::reload_document:
            reload_document(editor);
            return true;
        case command_id::save:
        case command_id::save_as:
            save_and_tell(editor, id);
            return true;
        case command_id::last_document:
            open_last_document(editor);
            return true;
        case command_id::restore_unsaved_text:
            restore_unsaved_text(editor);
            return true;
        default:
            return false;
    }
}

// The edit control must exist before one of these IDs arrives, since each case uses the pointer
// directly. An ID of another group returns false before the pointer is used.
bool run_editing_command(EditorState& editor, std::uint16_t id) {
    EditControl* edit = editor.edit_control;
    switch (id) {
        case command_id::undo:
            edit->undo();
            return true;
        case command_id::cut:
            edit->cut();
            return true;
        case command_id::paste:
            edit->paste();
            return true;
        case command_id::copy:
            edit->copy();
            return true;
        case command_id::search:
            open_search_dialog(editor.main_window, editor.search, *edit);
            return true;
        case command_id::search_again:
            search_again(editor.search, *edit);
            return true;
        default:
            return false;
    }
}

bool run_window_command(EditorState& editor, std::uint16_t id) {
    switch (id) {
        case command_id::maximize:
            editor.main_window->show_maximized();
            return true;
        case command_id::minimize:
            editor.main_window->show_minimized();
            return true;
        case command_id::exit:
            // The close is posted to the window, so leaving the editor goes through the window's
            // own closing and not through an exit from here.
            editor.main_window->post_close();
            return true;
        case command_id::statistics:
            show_statistics(editor);
            return true;
        case command_id::font:
            change_font(editor);
            return true;
        case command_id::version:
            show_version(editor);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The ranges pass the ID on, because the called function needs it to tell which recent document or
// which setting was chosen.
void route_command(EditorState& editor, std::uint16_t id) {
    if (command_id::is_recent_document(id)) {
        open_recent_document(editor, id);
    } else if (command_id::is_voice_setting(id)) {
        choose_voice_setting(editor, id);
    } else if (id == command_id::save_speech) {
        save_speech_command(editor);
    } else if (id == command_id::stop_saving_speech) {
        stop_saving_speech_command(editor);
    } else if (id == command_id::show_stress) {
        show_stress_command(editor);
    } else if (id == command_id::reload_voice) {
        // reload_voice may run only while no speaking thread does, so it is handed over as a
        // callable and not called directly. The closure holds editor by reference, so the state
        // must outlive any wait.
        reload_voice_after_speaking(editor, [&editor] { return reload_voice(editor); });
    } else if (!run_document_command(editor, id) && !run_editing_command(editor, id) &&
               !run_window_command(editor, id) && !run_speaking_command(editor, id) &&
               !run_window_choice_command(editor, id)) {
        // Reached only when each group has returned false. An ID that is not in the help table
        // either matches nothing there, which is how an unknown command ends without effect.
        open_help_document(editor, id);
    }
}

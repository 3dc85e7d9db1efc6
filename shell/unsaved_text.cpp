/*
 * Keeps a copy of the unsaved text on disk, with its state in editor.unsaved: the session that
 * owns this editor's recovery file, a session waiting to be restored, and the writer. An edit arms
 * the recovery timer; its tick takes a record of the document and queues it to the writer, and a
 * second timer asks how the write went. When the text no longer differs from its file, the
 * recovery is removed. Keeping has to be started first, and the writer is stopped before its
 * session is ended, left or replaced.
 */
#include "shell/unsaved_text.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "documents/document_state.h"
#include "documents/recovery_session.h"
#include "documents/recovery_writer.h"
#include "documents/write_failure.h"
#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "platform/status_bar.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"
#include "shell/timer_ids.h"

namespace {

using Clock = std::chrono::steady_clock;

bool text_modified(const EditorState& editor) {
    return editor.edit_control != nullptr && editor.edit_control->modified();
}

// The edit control is used unchecked: callers ask text_modified first, which is false without one.
RecoveryRecord current_record(EditorState& editor) {
    const DocumentState& document = editor.document;
    const EditControl* edit = editor.edit_control;
    const MainWindow* window = editor.main_window;
    RecoveryRecord record;
    record.path = document.current_path;
    record.title = window != nullptr ? window->title() : std::string();
    record.text_code = document.text_code;
    record.opened = document.opened;
    record.shown_in_part = document.shown_in_part;
    record.byte_order_mark = document.byte_order_mark;
    // Only the selection's end is kept, so a restored text has a caret and nothing selected.
    record.caret = edit->selection().end;
    // Characters that Windows-1251 lacks are kept too, in UTF-8.
    record.utf8 = edit->unstorable_count() > 0;
    // Appended chunk by chunk into reserved room: no byte is written twice on this thread.
    auto append = [&record](const char* bytes, std::int32_t count) {
        record.text.append(bytes, static_cast<std::size_t>(count));
        return true;
    };
    std::size_t length = static_cast<std::size_t>(edit->text_length());
    record.text = take_recovery_buffer(editor.unsaved.writer);
    // Clearing keeps the buffer's capacity, so one that is already large enough makes the reserve
    // below allocate nothing.
    record.text.clear();
    if (record.utf8) {
        // An estimate, as a Cyrillic letter takes two bytes in UTF-8; if longer characters exceed
        // it, append grows the string.
        record.text.reserve(length * 2);
        edit->stream_out_utf8(append);
    } else {
        record.text.reserve(length);
        edit->stream_out(append);
    }
    return record;
}

constexpr const char* text_waits =
    "Незаписан текст от миналия път чака: \"Вход\" - \"Възстанови незаписания текст\"."_cp1251;
constexpr const char* restore_item_label = "&Възстанови незаписания текст"_cp1251;
constexpr const char* nothing_waits = "Няма незаписан текст за възстановяване."_cp1251;

void show_status(EditorState& editor, const char* text) {
    if (editor.status_bar != nullptr) {
        editor.status_bar->set_text(text);
    }
}

void show_restored(EditorState& editor, const RecoveryRecord& record) {
    DocumentState& document = editor.document;
    EditControl* edit = editor.edit_control;
    if (record.utf8) {
        edit->set_unicode_text(record.text);
    } else {
        edit->set_text(record.text.c_str());
    }
    // The document's file lacks this text. Unmarked, it would pass for saved, and
    // follow_unsaved_state would remove the very recovery it came from.
    edit->set_modified(true);
    edit->set_selection(record.caret, record.caret);
    // A path that is refused gives way to the placeholder, and the text is restored all the same.
    if (!set_current_path(document, record.path)) {
        set_current_path(document, kPlaceholderPath);
    }
    document.text_code = record.text_code;
    document.opened = record.opened;
    document.shown_in_part = record.shown_in_part;
    document.byte_order_mark = record.byte_order_mark;
    editor.main_window->set_title(record.title.c_str());
    show_status(editor, "Незаписаният текст е възстановен."_cp1251);
}

constexpr std::int32_t recovery_check_ms = 300;

// Once when the refreshes stop reaching the disk, and once when they reach it again: a
// recovery that silently stopped growing would be lost at the next crash.
void check_recovery_written(EditorState& editor) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    std::optional<int> error = recovery_write_error(keeping.writer);
    // No outcome yet: ask again in 300 ms. An outcome of 0 means the write succeeded.
    if (!error) {
        editor.main_window->start_timer(timer_id::recovery_check, recovery_check_ms);
        return;
    }
    editor.main_window->stop_timer(timer_id::recovery_check);
    // trouble_shown is what the user was last told. A second error in a row, or a success with no
    // trouble shown, is no news and leaves the status line alone.
    if ((*error != 0) == keeping.trouble_shown) {
        return;
    }
    keeping.trouble_shown = *error != 0;
    std::string text = keeping.trouble_shown
                           ? "Незаписаният текст не може да се пази: "_cp1251 +
                                 std::string(write_failure_reason(*error)) + "."
                           : std::string("Незаписаният текст отново се пази."_cp1251);
    show_status(editor, text.c_str());
}

void stop_refresh_timer(EditorState& editor) {
    // Cleared together with the timer, so that the next edit starts a new longest wait.
    editor.unsaved.unsaved_since.reset();
    if (editor.main_window != nullptr) {
        editor.main_window->stop_timer(timer_id::recovery);
    }
}

}  // namespace

void start_keeping_unsaved_text(EditorState& editor, WaitingText waiting) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    const std::string& folder = editor.recovery_folder;
    // A repeated call starts afresh. The writer stops before the session whose file it writes is
    // ended. The waiting session is left, not ended, because its text has not been restored and
    // must stay on disk.
    stop_recovery_writer(keeping.writer);
    end_recovery_session(keeping.session);
    leave_recovery_session(keeping.waiting);
    keeping.on = false;
    keeping.recovery_kept = false;
    keeping.mark_shown = false;
    keeping.unsaved_since.reset();
    if (folder.empty() || editor.main_window == nullptr || editor.edit_control == nullptr) {
        return;
    }
    if (!make_private_recovery_folder(folder)) {
        show_status(editor,
                    "Незаписаният текст не се пази: папката му е достъпна и за други."_cp1251);
        return;
    }
    std::optional<RecoveryRecord> restored;
    if (waiting == WaitingText::held_back) {
        // Adopted into waiting, apart from keeping.session, which gets a new recovery of its own
        // below; the two are then held side by side.
        if (adopt_ended_session(keeping.waiting, folder)) {
            editor.main_window->insert_menu_item(command_id::exit, command_id::restore_unsaved_text,
                                                 restore_item_label);
            show_status(editor, text_waits);
        }
    } else {
        // Adopted as this editor's own session: later refreshes go to the same recovery file the
        // text came from.
        restored = adopt_ended_session(keeping.session, folder);
    }
    if (restored) {
        show_restored(editor, *restored);
        // The adopted file is already on disk, so saving the text must remove it even if no
        // refresh was ever written.
        keeping.recovery_kept = true;
    } else if (!start_recovery_session(keeping.session, folder)) {
        return;  // no place to keep the text: the editor runs as it always did
    }
    start_recovery_writer(keeping.writer, keeping.session.recovery_file);
    keeping.on = true;
    follow_unsaved_state(editor);
}

void restore_unsaved_text(EditorState& editor) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    // A descriptor of 0 or more means a session is already held; the folder is searched only
    // without one, so a held text is not displaced by another.
    const bool waits = keeping.on && (keeping.waiting.lock_descriptor >= 0 ||
                                      adopt_ended_session(keeping.waiting, editor.recovery_folder));
    if (!waits) {
        show_status(editor, nothing_waits);
        return;
    }
    // Asked before anything is changed: after a refusal the present text stays and the waiting
    // session is still held for another try.
    if (!may_replace_text(editor)) {
        return;
    }
    // Read before the present session is ended, so a failed read leaves the current keeping at
    // work.
    std::optional<RecoveryRecord> record = read_recovery_file(keeping.waiting.recovery_file);
    if (!record) {
        show_status(editor, nothing_waits);
        return;
    }
    // The present text is saved or given up by now, so its own recovery goes.
    stop_refresh_timer(editor);
    stop_recovery_writer(keeping.writer);
    end_recovery_session(keeping.session);
    // The waiting session becomes this editor's own and waiting is left empty. The writer starts
    // again only after this, on the restored text's file.
    keeping.session = std::exchange(keeping.waiting, RecoverySession{});
    show_restored(editor, *record);
    keeping.recovery_kept = true;
    start_recovery_writer(keeping.writer, keeping.session.recovery_file);
    follow_unsaved_state(editor);
}

void follow_unsaved_state(EditorState& editor) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    bool modified = text_modified(editor);
    // The mark is followed even when keeping is off, and the title is touched only when the state
    // changes.
    if (editor.main_window != nullptr && modified != keeping.mark_shown) {
        editor.main_window->set_modified_mark(modified);
        keeping.mark_shown = modified;
    }
    if (modified || !keeping.on) {
        return;
    }
    stop_refresh_timer(editor);
    // Removal goes through the writer, as the writes do. Clearing the flag keeps later events from
    // queueing it again.
    if (keeping.recovery_kept) {
        queue_recovery_removal(keeping.writer);
        keeping.recovery_kept = false;
    }
}

void note_text_edited(EditorState& editor) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    if (!keeping.on || editor.main_window == nullptr) {
        return;
    }
    Clock::time_point now = Clock::now();
    if (!keeping.unsaved_since) {
        keeping.unsaved_since = now;
    }
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - *keeping.unsaved_since);
    // Each edit asks for a pause of 2000 ms, but the first unsaved edit waits at most about 10000.
    // With 3000 ms gone, 7000 are left and the clamp gives 2000; with 9000 gone it gives 1000;
    // past 10000 it gives 0.
    auto left = recovery_longest_wait_ms - static_cast<std::int32_t>(waited.count());
    editor.main_window->start_timer(timer_id::recovery, std::clamp(left, 0, recovery_pause_ms));
}

bool recovery_timer_tick(EditorState& editor, std::uint16_t id) {
    if (id == timer_id::recovery_check) {
        check_recovery_written(editor);
        return true;
    }
    if (id != timer_id::recovery) {
        return false;
    }
    UnsavedTextKeeping& keeping = editor.unsaved;
    // Stopped before the record is taken: one tick makes one refresh, and an edit after it starts
    // a new wait.
    stop_refresh_timer(editor);
    if (keeping.on && text_modified(editor)) {
        queue_recovery_write(keeping.writer, current_record(editor));
        keeping.recovery_kept = true;
        editor.main_window->start_timer(timer_id::recovery_check, recovery_check_ms);
    }
    return true;
}

void keep_unsaved_text_for_close(EditorState& editor) {
    UnsavedTextKeeping& keeping = editor.unsaved;
    // Left even when keeping is off, so that a text nobody restored is still there for a later
    // start.
    leave_recovery_session(keeping.waiting);
    if (!keeping.on) {
        return;
    }
    // Events that still arrive while the window closes find keeping off and queue nothing more.
    keeping.on = false;
    stop_refresh_timer(editor);
    if (text_modified(editor)) {
        queue_recovery_write(keeping.writer, current_record(editor));
        // The last record is queued before the writer stops, and the session is let go only after
        // that. Leaving it, unlike ending it, keeps the file for the next start.
        stop_recovery_writer(keeping.writer);
        leave_recovery_session(keeping.session);
        return;
    }
    stop_recovery_writer(keeping.writer);
    end_recovery_session(keeping.session);
}

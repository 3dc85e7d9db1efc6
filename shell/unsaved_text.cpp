#include "shell/unsaved_text.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "documents/document_state.h"
#include "documents/recovery_session.h"
#include "documents/recovery_writer.h"
#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"
#include "platform/status_bar.h"

namespace {

using Clock = std::chrono::steady_clock;

struct UnsavedTextKeeping {
    bool on = false;
    RecoverySession session;
    RecoveryWriter writer;
    bool mark_shown = false;
    bool recovery_kept = false;  // a recovery of the present text may be on disk
    std::optional<Clock::time_point> unsaved_since;  // the first edit the recovery lacks
};

UnsavedTextKeeping keeping;

bool text_modified() {
    return edit_control != nullptr && edit_control->modified();
}

std::int32_t append_chunk(void* cookie, const char* bytes, std::int32_t count,
                          std::int32_t* written) {
    static_cast<std::string*>(cookie)->append(bytes, static_cast<std::size_t>(count));
    *written = count;
    return 0;
}

RecoveryRecord current_record() {
    RecoveryRecord record;
    record.path = document_state.current_path;
    record.title = main_window != nullptr ? main_window->title() : std::string();
    record.text_code = document_state.text_code;
    record.opened = document_state.opened;
    record.caret = edit_control->selection().end;
    // Characters that Windows-1251 lacks are kept too, in UTF-8.
    record.utf8 = edit_control->unstorable_count() > 0;
    if (record.utf8) {
        record.text.reserve(static_cast<std::size_t>(edit_control->text_length()) * 2);
        EditStream stream{&record.text, 0, append_chunk};
        edit_control->stream_out_utf8(stream);
        return record;
    }
    record.text.resize(static_cast<std::size_t>(edit_control->text_length()) + 1);
    std::int32_t copied =
        edit_control->copy_text(record.text.data(), static_cast<std::int32_t>(record.text.size()));
    record.text.resize(static_cast<std::size_t>(copied));
    return record;
}

void show_restored(const RecoveryRecord& record) {
    if (record.utf8) {
        edit_control->set_unicode_text(record.text);
    } else {
        edit_control->set_text(record.text.c_str());
    }
    edit_control->set_modified(true);
    edit_control->set_selection(record.caret, record.caret);
    if (!set_current_path(document_state, record.path)) {
        set_current_path(document_state, kPlaceholderPath);
    }
    document_state.text_code = record.text_code;
    document_state.opened = record.opened;
    main_window->set_title(record.title.c_str());
    if (status_bar != nullptr) {
        status_bar->set_text(0, "Незаписаният текст е възстановен."_cp1251);
    }
}

void stop_refresh_timer() {
    keeping.unsaved_since.reset();
    if (main_window != nullptr) {
        main_window->stop_timer(recovery_timer_id);
    }
}

}  // namespace

void start_keeping_unsaved_text(const std::string& folder) {
    stop_recovery_writer(keeping.writer);
    end_recovery_session(keeping.session);
    keeping.on = false;
    keeping.recovery_kept = false;
    keeping.mark_shown = false;
    keeping.unsaved_since.reset();
    if (folder.empty() || main_window == nullptr || edit_control == nullptr) {
        return;
    }
    std::optional<RecoveryRecord> restored = adopt_ended_session(keeping.session, folder);
    if (restored) {
        show_restored(*restored);
        keeping.recovery_kept = true;
    } else if (!start_recovery_session(keeping.session, folder)) {
        return;  // no place to keep the text: the editor runs as it always did
    }
    start_recovery_writer(keeping.writer, keeping.session.recovery_file);
    keeping.on = true;
    follow_unsaved_state();
}

void follow_unsaved_state() {
    bool modified = text_modified();
    if (main_window != nullptr && modified != keeping.mark_shown) {
        main_window->set_modified_mark(modified);
        keeping.mark_shown = modified;
    }
    if (modified || !keeping.on) {
        return;
    }
    stop_refresh_timer();
    if (keeping.recovery_kept) {
        queue_recovery_removal(keeping.writer);
        keeping.recovery_kept = false;
    }
}

void note_text_edited() {
    if (!keeping.on || main_window == nullptr) {
        return;
    }
    Clock::time_point now = Clock::now();
    if (!keeping.unsaved_since) {
        keeping.unsaved_since = now;
    }
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - *keeping.unsaved_since);
    auto left = recovery_longest_wait_ms - static_cast<std::int32_t>(waited.count());
    main_window->start_timer(recovery_timer_id, std::clamp(left, 0, recovery_pause_ms));
}

bool recovery_timer_tick(std::uint16_t timer_id) {
    if (timer_id != recovery_timer_id) {
        return false;
    }
    stop_refresh_timer();
    if (keeping.on && text_modified()) {
        queue_recovery_write(keeping.writer, current_record());
        keeping.recovery_kept = true;
    }
    return true;
}

void keep_unsaved_text_for_close() {
    if (!keeping.on) {
        return;
    }
    keeping.on = false;
    stop_refresh_timer();
    if (text_modified()) {
        queue_recovery_write(keeping.writer, current_record());
        stop_recovery_writer(keeping.writer);
        leave_recovery_session(keeping.session);
        return;
    }
    stop_recovery_writer(keeping.writer);
    end_recovery_session(keeping.session);
}

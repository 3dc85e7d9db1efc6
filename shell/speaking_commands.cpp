/*
 * Carries out the speech commands on the GUI thread and hands text to the speaking thread through
 * editor.speaking. A start arms the watch timer, whose ticks move the highlight, notice the
 * thread's end, stop the timer and show the closing message. The stop_asked flag links the two
 * sides: whatever cuts speech short sets it, so that the tick does not replace a stop message with
 * the finished one, and the next start clears it.
 */
#include "shell/speaking_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/speech_engine.h"
#include "frontend/speaking_thread.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/spoken_highlight.h"
#include "shell/status_messages.h"
#include "shell/timer_ids.h"

namespace {

void watch_speaking_thread(EditorState& editor) {
    if (editor.main_window != nullptr && speaking_thread_exists(editor.speaking)) {
        editor.main_window->start_timer(timer_id::speaking_watch, speaking_watch_interval_ms);
    }
}

// The thread is looked for rather than assumed, so a request that left none running shows no
// speaking message and starts no timer.
void note_speaking_started(EditorState& editor) {
    if (speaking_thread_exists(editor.speaking)) {
        editor.stop_asked = false;
        show_status(editor.status_bar, status_message::speaking);
        watch_speaking_thread(editor);
    }
}

std::string text_from_caret(const EditControl& edit, std::int32_t caret) {
    const std::int32_t length = edit.text_length();
    // The buffer has one byte more than the text: a length of 100 with the caret at 40 gives 61
    // bytes. The resize then cuts it to the count text_range returns.
    std::string text(static_cast<std::size_t>(length - caret) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        edit.text_range(caret, length, text.data(), static_cast<std::int32_t>(text.size()))));
    return text;
}

void speak(EditorState& editor, bool from_caret) {
    if (editor.edit_control == nullptr) {
        return;
    }
    // The text is copied out only when the request will be taken up. An ignored request still
    // reaches note_speaking_started below.
    if (!speak_is_ignored(editor.speaking)) {
        const EditControl& edit = *editor.edit_control;
        TextOrigin origin{edit.caret(), edit.edit_count()};
        std::string text =
            from_caret ? text_from_caret(edit, origin.position) : text_to_speak(edit, origin);
        // text_to_speak has already made this call for its own text; only the caret branch still
        // needs it.
        if (from_caret) {
            edit.blank_unstorable(text, origin.position);
        }
        speak_text(editor.speaking, *editor.engine, std::move(text), origin);
    }
    note_speaking_started(editor);
}

}  // namespace

std::string text_to_speak(const EditControl& edit_control, TextOrigin& origin) {
    const EditSelection selection = edit_control.selection();
    // The selection's ends may come in either order: 30 and 10 still give 20 selected bytes.
    const std::int32_t selected =
        std::max(selection.start, selection.end) - std::min(selection.start, selection.end);
    std::string text;
    origin = {0, edit_control.edit_count()};
    if (selected > 0) {
        text.resize(static_cast<std::size_t>(selected) + 1);
        const std::int32_t copied = edit_control.copy_selected_text(text.data(), selected + 1);
        // If nothing could be copied, control falls through to the whole text. The origin set to 0
        // above is still right then, as it changes only on success.
        if (copied > 0) {
            text.resize(static_cast<std::size_t>(copied));
            origin.position = std::min(selection.start, selection.end);
            edit_control.blank_unstorable(text, origin.position);
            return text;
        }
    }
    const std::int32_t length = edit_control.text_length();
    text.resize(static_cast<std::size_t>(length) + 1);
    text.resize(static_cast<std::size_t>(edit_control.copy_text(text.data(), length + 1)));
    edit_control.blank_unstorable(text, 0);
    return text;
}

bool run_speaking_command(EditorState& editor, std::uint16_t id) {
    switch (id) {
        case command_id::speak:
            speak(editor, false);
            return true;
        case command_id::speak_from_caret:
            speak(editor, true);
            return true;
        case command_id::stop_speaking:
            stop_command(editor.speaking);
            // With no thread there is nothing to stop, so the status line keeps its message and
            // the flag its value.
            if (speaking_thread_exists(editor.speaking)) {
                editor.stop_asked = true;
                show_status(editor.status_bar, status_message::stopped);
            }
            return true;
        case command_id::stop_speaking_now:
            stop_speaking_at_once(editor);
            return true;
        case command_id::forward:
            forward_command(editor.speaking);
            return true;
        case command_id::back:
            back_command(editor.speaking);
            return true;
        default:
            return false;
    }
}

void stop_speaking_at_once(EditorState& editor) {
    if (!speaking_thread_exists(editor.speaking)) {
        return;
    }
    stop_now_command(editor.speaking, editor.engine->sound_output);
    editor.stop_asked = true;
    show_status(editor.status_bar, status_message::stopped_now);
    // Running the tick by hand updates the highlight and the timer now, not at the next interval.
    // stop_asked has to be set before it, or the tick could show the finished message over this
    // one.
    speaking_timer_tick(editor, timer_id::speaking_watch);
}

void reload_voice_after_speaking(EditorState& editor, std::function<bool()> reload) {
    editor.stop_asked = speaking_thread_exists(editor.speaking);
    // The callback may run after this function has returned, so it owns reload; it holds editor by
    // reference, which must outlive it.
    reload_voice_when_silent(editor.speaking, [&editor, reload = std::move(reload)] {
        show_status(editor.status_bar,
                    reload() ? status_message::voice_reloaded : status_message::voice_not_reloaded);
    });
    watch_speaking_thread(editor);
}

bool speaking_timer_tick(EditorState& editor, std::uint16_t id) {
    if (id != timer_id::speaking_watch) {
        return false;
    }
    // This comes first so that the highlight and the check below see a thread that has just ended
    // as gone.
    speaking_thread_ended(editor.speaking, *editor.engine);
    follow_spoken_text(editor.spoken_highlight, editor.edit_control, editor.speaking);
    if (!speaking_thread_exists(editor.speaking)) {
        if (editor.main_window != nullptr) {
            editor.main_window->stop_timer(timer_id::speaking_watch);
        }
        if (!editor.stop_asked) {
            show_status(editor.status_bar, status_message::finished);
        }
    }
    return true;
}

void end_speaking_for_close(EditorState& editor) {
    end_speaking_within(editor.speaking, editor.engine->sound_output, close_speaking_wait);
    // Done by hand, since closing does not wait for another timer tick to update the highlight.
    follow_spoken_text(editor.spoken_highlight, editor.edit_control, editor.speaking);
}

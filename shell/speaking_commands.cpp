#include "shell/speaking_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/speech_engine.h"
#include "frontend/speaking_thread.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"

namespace {

// The selection's bytes, or the whole text's when nothing is selected.
std::string text_to_speak(const EditControl& edit_control) {
    const EditSelection selection = edit_control.selection();
    const std::int32_t selected =
        std::max(selection.start, selection.end) - std::min(selection.start, selection.end);
    std::string text;
    if (selected > 0) {
        text.resize(static_cast<std::size_t>(selected) + 1);
        const std::int32_t copied = edit_control.copy_selected_text(text.data(), selected + 1);
        if (copied > 0) {
            text.resize(static_cast<std::size_t>(copied));
            return text;
        }
    }
    const std::int32_t length = edit_control.text_length();
    text.resize(static_cast<std::size_t>(length) + 1);
    text.resize(static_cast<std::size_t>(edit_control.copy_text(text.data(), length + 1)));
    return text;
}

void watch_speaking_thread(EditorState& editor) {
    if (editor.main_window != nullptr && speaking_thread_exists(editor.speaking)) {
        editor.main_window->start_timer(speaking_watch_timer, speaking_watch_interval_ms);
    }
}

}  // namespace

bool run_speaking_command(EditorState& editor, std::uint16_t id) {
    switch (id) {
        case command_id::speak:
            if (editor.edit_control != nullptr) {
                if (!speak_is_ignored(editor.speaking)) {
                    speak_text(editor.speaking, *editor.engine,
                               text_to_speak(*editor.edit_control));
                }
                watch_speaking_thread(editor);
            }
            return true;
        case command_id::stop_speaking:
            stop_command(editor.speaking);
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

void reload_voice_after_speaking(EditorState& editor, std::function<void()> reload) {
    reload_voice_when_silent(editor.speaking, std::move(reload));
    watch_speaking_thread(editor);
}

bool speaking_timer_tick(EditorState& editor, std::uint16_t timer_id) {
    if (timer_id != speaking_watch_timer) {
        return false;
    }
    speaking_thread_ended(editor.speaking, *editor.engine);
    if (!speaking_thread_exists(editor.speaking) && editor.main_window != nullptr) {
        editor.main_window->stop_timer(speaking_watch_timer);
    }
    return true;
}

void end_speaking_for_close(EditorState& editor) {
    end_speaking_at_once(editor.speaking, editor.engine->sound_output);
}

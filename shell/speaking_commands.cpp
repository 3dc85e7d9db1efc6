#include "shell/speaking_commands.h"

#include <utility>

#include "engine/speech_engine.h"
#include "frontend/speaking_thread.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"

namespace {

void watch_speaking_thread() {
    if (main_window != nullptr && speaking_thread_exists(speaking)) {
        main_window->start_timer(speaking_watch_timer, speaking_watch_interval_ms);
    }
}

}  // namespace

bool run_speaking_command(std::uint16_t id) {
    switch (id) {
        case command_id::speak:
            if (edit_control != nullptr) {
                speak_command(speaking, speech_engine, *edit_control);
                watch_speaking_thread();
            }
            return true;
        case command_id::stop_speaking:
            stop_command(speaking);
            return true;
        case command_id::forward:
            forward_command(speaking);
            return true;
        case command_id::back:
            back_command(speaking);
            return true;
        default:
            return false;
    }
}

void reload_voice_after_speaking(std::function<void()> reload) {
    reload_voice_when_silent(speaking, std::move(reload));
    watch_speaking_thread();
}

bool speaking_timer_tick(std::uint16_t timer_id) {
    if (timer_id != speaking_watch_timer) {
        return false;
    }
    speaking_thread_ended(speaking, speech_engine);
    if (!speaking_thread_exists(speaking) && main_window != nullptr) {
        main_window->stop_timer(speaking_watch_timer);
    }
    return true;
}

void end_speaking_for_close() {
    end_speaking_at_once(speaking, speech_engine.sound_output);
}

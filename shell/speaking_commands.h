#pragma once
// The commands of the "&Глас" popup as the main window runs them: speak, speak from the caret,
// stop, forward and back, and the voice reload that must not overlap an utterance. A timer of
// the main window watches the speaking thread: it has the utterance being spoken highlighted
// in the editor and notes the thread's end, so nothing on the GUI thread waits for it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class EditControl;
struct EditorState;
struct TextOrigin;

inline constexpr std::int32_t speaking_watch_interval_ms = 20;

// The selection's bytes, or the whole text's when nothing is selected, and where they begin.
std::string text_to_speak(const EditControl& edit_control, TextOrigin& origin);

// Speak, speak from the caret, stop, forward and back; false for any other ID.
bool run_speaking_command(EditorState& editor, std::uint16_t id);

// "Спри веднага" (Escape): the sound ends within milliseconds, the speaking thread with it, the
// highlight goes and the status line says so. Nothing happens while nothing is spoken. Whatever
// has to silence the speech at once calls this.
void stop_speaking_at_once(EditorState& editor);

// Reloading the voice: runs reload now, or stops the speech and runs it once the thread has
// ended. reload tells whether the voice could be read.
void reload_voice_after_speaking(EditorState& editor, std::function<bool()> reload);

// A timer tick of the main window; false when it is not the speaking watch.
bool speaking_timer_tick(EditorState& editor, std::uint16_t id);

// Closing the window: the speech ends at once and the thread is awaited for close_speaking_wait
// at most; a thread still held up in the sound device then stays until the process ends
// (speaking_thread_exists tells).
void end_speaking_for_close(EditorState& editor);

// Long enough for a card to take its last chunk and drop the rest; a device that takes longer
// (one that plays out what it holds before it lets go) is not waited for.
inline constexpr std::chrono::milliseconds close_speaking_wait{50};

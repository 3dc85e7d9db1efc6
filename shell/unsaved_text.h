#pragma once
// Nothing typed is lost: the title's mark while the text differs from its file, a recovery
// file refreshed shortly after typing pauses, written when the window closes and shown again
// at the next start.

#include <cstdint>

#include "shell/unsaved_text_state.h"

struct EditorState;

// The recovery is refreshed this long after the last edit, and at least this often while
// edits go on.
inline constexpr std::int32_t recovery_pause_ms = 2000;
inline constexpr std::int32_t recovery_longest_wait_ms = 10000;

// Once the window is shown: the newest text an ended editor left in editor.recovery_folder
// comes back, marked modified; this editor's own recovery lives there from now on. An empty
// folder keeps none. With WaitingText::held_back the text that was left stays in the folder,
// held for "Възстанови незаписания текст", and the status line says it waits.
enum class WaitingText : std::uint8_t { restored, held_back };
void start_keeping_unsaved_text(EditorState& editor, WaitingText waiting = WaitingText::restored);
// "Възстанови незаписания текст": after the question about the present text's changes, the
// text held back (or else the newest one an ended editor has left since) replaces it.
void restore_unsaved_text(EditorState& editor);
// After every event of the main window: the mark follows the editor, and a text that no longer
// differs from its file leaves no recovery behind.
void follow_unsaved_state(EditorState& editor);
void note_text_edited(EditorState& editor);
// A timer tick of the main window; false when it is not the recovery's.
bool recovery_timer_tick(EditorState& editor, std::uint16_t id);
// Closing: the unsaved text is written to the recovery file before the window goes, or, with
// nothing unsaved, this editor's recovery files are removed.
void keep_unsaved_text_for_close(EditorState& editor);

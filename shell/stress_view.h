#pragma once
// "Покажи ударенията": the selection's words (or the whole text's) as the voice stresses them,
// in a box whose text can be copied.

struct EditorState;

// At most this many bytes of the text are shown; a longer text is cut before a space.
inline constexpr int stress_view_limit = 4000;

void show_stress_command(EditorState& editor);

#pragma once
// The names a screen reader gives the editor's controls: the text area is called after its
// document's file ("Текст" while it has none), the status bar "Състояние".

struct EditorState;

// After the controls are made and after every event, so the text's name follows its document.
void name_the_controls(EditorState& editor);

/*
 * Compares the range now spoken with the one drawn last and touches the edit control only when
 * they differ; a changed edit count turns the range into none.
 */
#include "shell/spoken_highlight.h"

#include "platform/edit_control.h"

void follow_spoken_text(SpokenHighlight& highlight, EditControl* edit, const Speaking& state) {
    if (edit == nullptr) {
        return;
    }
    std::optional<SpokenRange> spoken = spoken_range(state);
    if (spoken && edit->edit_count() != state.origin.edit_count) {
        spoken.reset();
    }
    if (spoken == highlight.drawn) {
        return;
    }
    highlight.drawn = spoken;
    if (spoken) {
        edit->set_highlight(spoken->start, spoken->end);
    } else {
        edit->set_highlight(0, 0);
    }
}

#pragma once
// The editor follows the speech: the utterance being spoken is highlighted, apart from the
// selection, and scrolled into view. Once the text has been edited after it was taken, the
// positions no longer hold, and nothing more is highlighted for that speech.

#include <optional>

#include "frontend/speaking_thread.h"

class EditControl;

struct SpokenHighlight {
    // What was drawn last, so that a range is drawn (and scrolled to) once, not on every tick.
    std::optional<SpokenRange> drawn;
};

// Run on the GUI thread, on every tick of the speaking watch: draws what the speaking thread
// says it speaks, or removes the highlight when it speaks nothing.
void follow_spoken_text(SpokenHighlight& highlight, EditControl* edit, const Speaking& state);

/*
 * Checks that abort the run when the front end breaks its bounds.
 */
#include "front_end_checks.h"

#include <cstdlib>
#include <cstring>

#include "frontend/speak_utterance.h"

// Codes after the first negative one are ignored; a plan without any runs out of the loop and
// aborts.
void require_ended_plan(const SpeechEngine& engine) {
    for (SoundCode code : engine.buffers.plan) {
        if (code < 0) {
            return;
        }
        if (code >= engine.sound.sound_rows) {
            std::abort();
        }
    }
    std::abort();
}

void require_normalized_in_bounds(const SpeechEngine& engine, const char* text) {
    char normalized[8192];
    // The buffer is examined only when normalizing succeeded.
    if (normalize_utterance(engine, text, normalized, sizeof normalized) &&
        strnlen(normalized, sizeof normalized) >= sizeof normalized) {
        std::abort();
    }
}

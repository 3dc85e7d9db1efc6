#pragma once
// What must hold after the front end, whatever the voice's tables hold.

#include "engine/speech_engine.h"

// The plan ends with the end marker and names rows of the sound table only.
void require_ended_plan(const SpeechEngine& engine);

// The passes that are on rewrite text into a terminated utterance inside their buffer.
void require_normalized_in_bounds(const SpeechEngine& engine, const char* text);

#pragma once
// The cross-fade between two consecutive tonal sounds of the plan.

#include "engine/speech_engine.h"

// Appends the transition from plan[i] to plan[i + 1] at write_pos. A step that is zero,
// negative or not a number appends nothing. The transition ends at the end of the sample
// buffer like a render does.
void insert_transition(SpeechEngine& engine, int i);

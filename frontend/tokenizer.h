#pragma once
// Cutting a normalized utterance into units, longest first, and widening the codes into the
// plan.

#include "engine/speech_engine.h"

// Fills token_codes with the codes of the units of text, ended by -1. False, with the list
// cut short, when the text yields more than token_capacity - 1 codes.
bool tokenize(SpeechEngine& engine, const char* text);

// Copies token_codes into plan up to and including the first negative code. False when the
// plan would hold more than plan_capacity - 1 codes before it.
bool copy_tokens_to_plan(SpeechEngine& engine);

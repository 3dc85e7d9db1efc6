#pragma once
// The letter-rule passes that rewrite a folded utterance before it is cut into units.
//
// Each pass rewrites a NUL-terminated text in place. Every decision looks at the bytes as they
// stood before the pass. The text lives in a buffer of capacity bytes (its NUL included); a
// pass that would not fit leaves the text unchanged and returns false.

#include "engine/speech_engine.h"

bool expand_abbreviations(const SpeechEngine& engine, char* text, int capacity);
void substitute_pairs(const SpeechEngine& engine, char* text);
bool remove_spaces(const SpeechEngine& engine, char* text, int capacity);
bool expand_letters(const SpeechEngine& engine, char* text, int capacity);
void apply_letter_rule(const SpeechEngine& engine, char* text);

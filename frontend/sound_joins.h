#pragma once
// Joins from the voice's inventory file: "join 3 A B C" records put sound C wherever sound A
// is followed by sound B, so that a vowel ends moving towards the consonant after it (or
// starts from the consonant before it). With intonation, A and B match at any of their pitch
// levels and C takes the level of A, or of B when A has none. A voice
// without an inventory file has no joins, and its plans stay as they were.

#include "engine/speech_engine.h"
#include "engine/token_reader.h"

// Replaces the joins with those of the file; false when it cannot be opened (none are then
// loaded). Rows beyond the table's room, or naming a code outside the sound table, are left
// out.
bool load_joins(SpeechEngine& engine, const char* path);
// The same from the inventory's text.
void read_joins(SpeechEngine& engine, TokenText& inventory);

// Puts the joins' sounds into the token codes, which end with -1, and their stress marks
// beside them. False, changing nothing, when the codes would no longer fit.
bool apply_joins(SpeechEngine& engine);

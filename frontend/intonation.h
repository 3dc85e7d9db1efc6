#pragma once
// Intonation from the voice's pitch variants. The voice's intonation file ("key count word…"
// records, see keyed_list_file.h) lists, for each tonal sound that can change its pitch, the
// sounds that speak it at each pitch level ("variant"), and the contours that choose a level
// for each such sound by its place in the sentence: "body" across the sentence (from its
// first to its last value, so a long sentence declines gently), "statement" and "question"
// over its last sounds, "asking" over the last sounds of a question that begins with one of
// the "question_words", and "comma" over the last sounds before a comma, which hold the
// pitch up. A "carried" sound (a voiced consonant, the start or end of a vowel) is listed as
// a variant is but takes no place in the contours: it is spoken at the level of the next
// vowel of its sentence, or of the last one when no vowel follows. With no such file nothing
// changes. A file holds 128 variant rows, or up to N when it says "variants 1 N".

#include <string>

#include "engine/speech_engine.h"

// Replaces the intonation; false when the file cannot be opened (nothing is then loaded). A
// file that asks for more variant rows than a voice may have is refused: nothing is loaded,
// and refusal, when given, says why.
bool load_intonation(SpeechEngine& engine, const char* path, std::string* refusal = nullptr);

// Rewrites the token codes that tokenize made from text: every sound with pitch variants
// becomes its variant for its place in its sentence. A last sentence without its own mark
// ends as following_mark says (a question for "?", held up for a comma), else as a statement.
void apply_intonation(SpeechEngine& engine, const char* text, char following_mark = '\0');

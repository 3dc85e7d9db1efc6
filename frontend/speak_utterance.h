#pragma once
// Speaking one utterance: pad, fold, numbers and abbreviations, stress, the letter passes
// that are on, a full stop, units, plan, render.

#include <functional>
#include <string_view>

#include "engine/speech_engine.h"
#include "frontend/word_stress.h"

// Speaks text and returns when it has been rendered (and played, when play is on). A text
// too long for the front end's buffers - max_text_length bytes with the added spaces, full
// stop and the passes' growth, 24,999 token codes, 15,999 plan codes - is spoken as several
// consecutive pieces, each cut before a space where one is near, so nothing is dropped. A NUL
// byte inside text counts as a space.
//
// following_mark is the mark that ends text's last sentence in the document but that the
// utterance splitter hands to the next utterance (see utterance_splitter.h): with a voice's
// intonation, "?" makes that sentence a question and "," holds its pitch up. NUL: none.
void speak_utterance(SpeechEngine& engine, std::string_view text, char following_mark = '\0');

// The front end of speak_utterance without the render: calls on_plan once per piece, with
// the piece's plan in engine.buffers.plan.
void plan_utterance(SpeechEngine& engine, std::string_view text,
                    const std::function<void(SpeechEngine&)>& on_plan,
                    char following_mark = '\0');

// " " + piece + " ", folded, its numbers and abbreviations written out, into text (a buffer
// of capacity bytes). False when it would not fit.
bool read_out_utterance(const SpeechEngine& engine, std::string_view piece, char* text,
                        int capacity);

// The same, its stress decided into vowels (with a voice that stresses), the written stress
// marks taken out, rewritten by the letter passes that are on, then "." appended. False when
// it would not fit.
bool normalize_utterance(const SpeechEngine& engine, std::string_view piece, char* text,
                         int capacity, VowelStress* vowels = nullptr);

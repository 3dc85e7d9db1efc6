#pragma once
// Stress carried from the letters to the sounds: each sound of a vowel takes the mark of the
// vowel letter its unit holds, and an unstressed vowel is spoken as the voice reduces it
// (and marked stress_reduced when that changed its sound).

#include "engine/speech_engine.h"
#include "frontend/word_stress.h"

// Marks the token codes tokenize made from text. The rule passes keep the vowel letters, so
// the text holds the vowels that decide_stress marked, in the same order; a text whose count
// differs (a voice whose rules write vowels) is left unmarked rather than marked out of step.
void mark_stressed_sounds(SpeechEngine& engine, const char* text, const VowelStress& vowels);

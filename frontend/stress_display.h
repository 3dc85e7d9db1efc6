#pragma once
// Showing where the voice stresses: the words of a text as it speaks them, for kivo-say
// --stress and the editor's "Покажи ударенията".

#include <string>
#include <string_view>

#include "engine/speech_engine.h"

// The words of text (Windows-1251, an utterance or more) after its numbers and abbreviations
// are written out, in UTF-8 and one space apart, with U+0301 after the stressed vowel of
// every word of two or more syllables. A voice without stress shows the words alone.
std::string stressed_text(const SpeechEngine& engine, std::string_view text);

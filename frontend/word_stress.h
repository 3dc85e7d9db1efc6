#pragma once
// Where each word of an utterance is stressed. A stress mark written in the text (the
// written_stress_mark byte of platform/cp1251.h, standing for U+0301 or U+0300 after a vowel)
// decides its word; else the voice's lexicon, through a word's stem and the endings of its
// paradigm; else the voice's model, by the word's ending. Words are runs of letters of the
// folded Windows-1251 text.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/speech_engine.h"
#include "frontend/text_buffer.h"

// One StressMark for each vowel letter of a text, in order.
struct VowelStress {
    std::uint8_t marks[text_buffer_capacity] = {};
    std::int32_t count = 0;
};

// The place of a word's stressed vowel, counted from its end (1: its last vowel); 0 for a
// word spoken without stress. word is folded Windows-1251.
int stress_place(const Stress& stress, std::string_view word);

// Marks the vowels of text and takes the written stress marks out of it.
void decide_stress(const Stress& stress, char* text, VowelStress& vowels);

// Takes the written stress marks out of text, for a voice that does not stress.
void remove_written_stress(char* text);

// The words of text, decided as decide_stress does, in UTF-8 and one space apart, with U+0301
// after the stressed vowel of every word of two or more syllables.
std::string stressed_words(const Stress& stress, const char* text);

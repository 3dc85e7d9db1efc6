#pragma once
// The words Bulgarian stresses by its grammar rather than by a dictionary entry: the function
// words and clitics, the number words and the names of months and days. UTF-8, each stressed
// word of two or more syllables with U+0301 after its stressed vowel.

#include <span>

// Spoken without a stress of their own, leaning on the next or the last word.
std::span<const char* const> unstressed_words();

// Stressed as written here, whatever the dictionary says; their forms follow them.
std::span<const char* const> grammar_words();

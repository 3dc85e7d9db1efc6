#pragma once
// The voice's stress file: how stress sounds with its vowels and where words are stressed.
// Whitespace-separated tokens, words in Windows-1251, each key followed by its values:
//
//   stressed_length F   unstressed_length F   a vowel's periods, as a factor
//   stressed_gain F     unstressed_gain F     its loudness, as a factor
//   accent N            pitch levels a stressed vowel rises above its place in the contour
//   vowels LETTERS      the letters that carry a syllable
//   vowel_sounds N CODE…        the sounds of a vowel that stress lengthens and strengthens
//   reduce N FROM TO …          an unstressed vowel's sound FROM is spoken as TO
//   reduce_share F              how much of TO it takes, 0 to 1 (1: all, and the default)
//   reduced_from N SOUND FROM … a sound a reduced vowel may be spoken with (its starts, ends
//                               and pitch variants too) and the same sound of the vowel FROM
//   unstressed N WORD…          words spoken without a stress of their own
//   patterns N, then each: COUNT ENDING PLACE …      the endings of a paradigm
//   words N, then each: STEM PATTERN                 a stem and its paradigm
//   model N, then each: ENDING PLACE                 for a word the stems lack
//
// "-" is the empty stem or ending. A PLACE counts vowels from the word's end (1: its last
// vowel, 0: none). Values beyond their field or their list's room are left out; reading ends
// at an unknown key, at a token of the wrong kind or at the end of the file.

#include "engine/speech_engine.h"

// Replaces the stress tables; false when the file cannot be opened (nothing is then loaded).
bool load_stress(SpeechEngine& engine, const char* path);

// The same into stress, from the file at path as it stands, for a voice of sound_rows sounds;
// it touches no engine, so a load may run it on a thread of its own.
bool read_stress(const char* path, int sound_rows, Stress& stress);

#pragma once
// The voice's stress file: how stress sounds, the words spoken without stress, the stress of
// every word form the lexicon knows and a model for the words it does not, learned from it.
//
// Layout (whitespace-separated tokens, words in Windows-1251):
//   stressed_length F  unstressed_length F   repeat counts of stressed and unstressed vowels
//   stressed_gain F    unstressed_gain F     their loudness, as a factor
//   accent N                                 pitch levels a stressed vowel rises in the body
//   reduce N  FROM TO …                      sound codes an unstressed vowel is spoken with
//   reduce_share F                           how much of TO it takes (the rest stays FROM)
//   reduced_from N  SOUND FROM …             every sound of TO's vowel and the same of FROM's
//   unstressed N  WORD …
//   patterns N, then each: COUNT  ENDING PLACE …     ("-" is the empty ending)
//   words N, then each: STEM PATTERN                 (sorted by bytes; "-" is the empty stem)
//   model N, then each: ENDING PLACE                 (sorted by bytes; "-" is any word)
// A PLACE counts the vowels from the word's end: 1 is its last vowel. A word form is a
// stem followed by one of its pattern's endings.

#include <map>
#include <string>

#include "tools/voicebuild/stress_sources.h"

// How stress sounds with this voice's vowels; the sound names map to codes when written.
struct StressSound {
    double stressed_length = 1.6;
    double unstressed_length = 0.75;
    double stressed_gain = 1.25;
    double unstressed_gain = 0.9;
    int accent = 1;
    // Unstressed а halfway to ъ: Bulgarian's unstressed а lies between the two, and the voice
    // has no vowel of its own there.
    double reduce_share = 0.5;
};

// The whole stress file; false with the reason in error when a sound it names is missing.
bool stress_file(const StressData& data, const std::map<std::string, int>& sound_codes,
                 std::string& out, std::string& error);

#pragma once
// The free Debian data the stress lexicon is learned from, read into plain records. Every word
// is lower-case Windows-1251.

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

// Where Debian installs the data (dict-freedict-eng-bul, wbulgarian). The dictionary gives the
// words and their stress; the word list only answers whether a form made by our own rules is
// a Bulgarian word, and nothing of it is written into the lexicon but that answer.
struct StressSources {
    std::string dictionary = "/usr/share/dictd/freedict-eng-bul.dict.dz";
    std::string word_forms = "/usr/share/dict/bulgarian";
};

bool stress_sources_present(const StressSources& sources);

// A word written with its stress: the stressed vowel's index among the word's vowels, from 0.
struct WrittenStress {
    int vowel = 0;
    int count = 0;  // how often the dictionary writes it so
};

// The dictionary's Bulgarian words written with one stress mark, and its words of one syllable,
// by their letters; a word written with its stress in more than one place keeps every place
// with its count.
using StressedWords = std::map<std::string, std::vector<WrittenStress>>;

struct StressData {
    StressedWords stressed;
    std::unordered_set<std::string> forms;  // every word form of the word list
};

// Reads both; false with the reason in error when one cannot be read.
bool read_stress_sources(const StressSources& sources, StressData& data, std::string& error);

// The vowels of Bulgarian in lower-case Windows-1251: а е и о у ъ ю я.
bool is_vowel(char byte);
int vowel_count(const std::string& word);

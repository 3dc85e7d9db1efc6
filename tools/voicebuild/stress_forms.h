#pragma once
// The word forms of a lemma and where each is stressed: our own table of Bulgarian endings
// makes the forms, the word list keeps those Bulgarian uses, and the rules of Bulgarian
// stress carry the lemma's stress to them, with the known movements (град -> градове́, про́лет ->
// пролетта́, дърво́ -> дървета́, чета́ -> че́тох).

#include <string>
#include <unordered_set>
#include <vector>

#include "tools/voicebuild/stress_sources.h"

struct StressedForm {
    std::string form;
    int vowel = 0;  // the stressed vowel's index, from 0
};

// The lemma itself first, then its other forms, each once.
std::vector<StressedForm> stressed_forms(const std::string& lemma, int lemma_vowel,
                                         const std::unordered_set<std::string>& word_list);

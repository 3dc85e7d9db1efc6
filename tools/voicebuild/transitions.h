#pragma once
// The movements between consonants and vowels. After a voiced consonant a vowel starts from a
// period whose formants lie part of the way towards the consonant's place (lips, teeth ridge,
// the hushing place behind it, velum); before a consonant it ends in such a period, nasalised
// before м, н and the velar nasal. The starts are spelled by units (a voiced consonant with
// the vowel after it); the ends are joins: sound C between sound A and sound B. Before a
// pause a vowel dies away over quieter periods of itself, and after a voiceless stop л and р
// start with a breathy period.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "tools/voicebuild/sound_recipe.h"

struct Transitions {
    std::vector<SoundRecipe> sounds;
    std::vector<Phoneme> phonemes;
    std::vector<LetterUnit> units;
    std::vector<SoundJoin> joins;
};

// The noise of breath through a voiced sound's F2 and F3, as the glottis closes after a
// voiceless stop's release.
constexpr std::array<NoiseBand, 3> breath_noise(const SoundRecipe& s) {
    return {{{s.formants[1].freq, 400, 0}, {s.formants[2].freq, 500, -2}, {3500, 1500, -8}}};
}

// Made from the vowels among base_sounds (found by name), once.
const Transitions& voice_transitions(std::span<const SoundRecipe> base_sounds);

// The n-th character of Unicode's private use area, in UTF-8: a phoneme symbol of the voice's
// own. Numbers below 256 are the transitions'.
std::string private_symbol(int n);

#include "tools/voicebuild/stress_forms.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace {

std::string cp(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ends_in_vowel(const std::string& word) {
    return !word.empty() && is_vowel(word.back());
}

// Endings the word list may add to a lemma that hunspell gives fewer forms; only those the
// list holds are taken.
const std::vector<std::string>& guessed_endings(const std::string& lemma) {
    static const std::vector<std::string> neuter_o = {cp("о"),   cp("ото"), cp("а"),
                                                      cp("ата"), cp("ета"), cp("етата")};
    static const std::vector<std::string> neuter_e = {
        cp("е"), cp("ето"), cp("ета"), cp("етата"), cp("ена"), cp("ената"), cp("а"), cp("ата")};
    static const std::vector<std::string> masculine = {
        "", cp("ът"), cp("а"), cp("ове"), cp("овете"), cp("и"), cp("ите"), cp("я"), cp("ят")};
    static const std::vector<std::string> none;
    if (ends_with(lemma, cp("о"))) {
        return neuter_o;
    }
    if (ends_with(lemma, cp("е"))) {
        return neuter_e;
    }
    return ends_in_vowel(lemma) ? none : masculine;
}

std::size_t common_prefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    return n;
}

struct Lemma {
    const std::string& word;
    int vowel;
    bool verb;             // a verb's forms move its stress in the aorist and the participles
    bool stressed_plural;  // a noun of one syllable with a plural in -ове stresses its endings
};

// A neuter plural in -ена is stressed on its ending (и́ме -> имена́), one in -ета when the
// lemma is (дърво́ -> дървета́); -1 when the form is neither.
int neuter_plural_vowel(const Lemma& lemma, const std::string& form) {
    const std::string& word = lemma.word;
    if (!ends_with(word, cp("е")) && !ends_with(word, cp("о"))) {
        return -1;
    }
    const std::string stem = word.substr(0, word.size() - 1);
    if (!starts_with(form, stem)) {
        return -1;
    }
    const std::string added = form.substr(stem.size());
    const bool end_stressed = lemma.vowel == vowel_count(word) - 1;
    if (starts_with(added, cp("ена")) || (end_stressed && starts_with(added, cp("ета")))) {
        return vowel_count(stem) + 1;
    }
    return -1;
}

// The stress of a form of the lemma.
int form_vowel(const Lemma& lemma, const std::string& form) {
    const int neuter_plural = neuter_plural_vowel(lemma, form);
    if (neuter_plural >= 0) {
        return neuter_plural;
    }
    const std::size_t kept_size = common_prefix(lemma.word, form);
    const std::string kept = form.substr(0, kept_size);
    const std::string added = form.substr(kept_size);
    const int kept_vowels = vowel_count(kept);
    const int added_vowels = vowel_count(added);
    if (lemma.vowel < kept_vowels) {
        const bool one_syllable = vowel_count(lemma.word) == 1;
        if (one_syllable && lemma.stressed_plural) {
            if (starts_with(added, cp("ове"))) {
                return kept_vowels + 1;  // градове́, градове́те
            }
        }
        if (added == cp("та") && !ends_in_vowel(lemma.word)) {
            return kept_vowels;  // пролетта́, сутринта́, нощта́
        }
        return lemma.vowel;
    }
    // The lemma is stressed on a vowel its form replaces.
    if (lemma.verb && kept_vowels > 0 &&
        (starts_with(added, cp("ох")) || starts_with(added, cp("ъх")) ||
         starts_with(added, cp("л")) || starts_with(added, cp("ен")))) {
        return kept_vowels - 1;  // че́тох, че́л, че́тен beside чета́
    }
    return added_vowels > 0 ? kept_vowels : std::max(kept_vowels - 1, 0);
}

}  // namespace

std::vector<StressedForm> stressed_forms(const std::string& lemma, int lemma_vowel,
                                         const std::string& flags, const HunspellData& hunspell,
                                         const std::unordered_set<std::string>& word_list) {
    std::vector<std::string> forms = {lemma};
    auto add = [&forms](std::string form) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(std::move(form));
        }
    };
    for (char flag : flags) {
        const auto rules = hunspell.rules.find(flag);
        if (rules == hunspell.rules.end()) {
            continue;
        }
        for (const AffixRule& rule : rules->second) {
            if (ends_with(lemma, rule.strip)) {
                add(lemma.substr(0, lemma.size() - rule.strip.size()) + rule.add);
            }
        }
    }
    const std::string stem = ends_in_vowel(lemma) ? lemma.substr(0, lemma.size() - 1) : lemma;
    for (const std::string& ending : guessed_endings(lemma)) {
        if (word_list.count(stem + ending) == 1) {
            add(stem + ending);
        }
    }
    const bool verb = std::any_of(forms.begin(), forms.end(),
                                  [](const std::string& form) { return ends_with(form, cp("ш")); });
    const bool plural_in_ove = !ends_in_vowel(lemma) && std::find(forms.begin(), forms.end(),
                                                                  lemma + cp("ове")) != forms.end();
    const Lemma source{lemma, lemma_vowel, verb, plural_in_ove};
    std::vector<StressedForm> stressed;
    for (const std::string& form : forms) {
        if (form != lemma && word_list.count(form) == 0) {
            continue;  // a rule's form that Bulgarian does not use
        }
        const int vowel = form == lemma ? lemma_vowel : form_vowel(source, form);
        stressed.push_back({form, std::min(vowel, std::max(vowel_count(form) - 1, 0))});
    }
    return stressed;
}

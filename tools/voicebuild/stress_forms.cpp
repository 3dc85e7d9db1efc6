#include "tools/voicebuild/stress_forms.h"

#include <algorithm>
#include <initializer_list>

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

std::vector<std::string> cp_list(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* ending : utf8) {
        out.push_back(cp(ending));
    }
    return out;
}

// A stem and the endings Bulgarian may add to it.
struct Endings {
    std::string stem;
    const std::vector<std::string>* endings;
};

// Our own table of Bulgarian inflection, by the lemma's ending: the articles, plurals and
// counted forms of nouns, the genders and articles of adjectives, the persons, tenses and
// participles of verbs. It makes more forms than a word has; the word list keeps the real ones.
std::vector<Endings> inflections(const std::string& lemma) {
    static const auto consonant =
        cp_list({"ът", "а", "я", "ят", "ове", "овете", "еве", "евете", "и", "ите", "та", "о", "ия",
                 "ият", "ата", "ото", "е", "ища", "ищата"});
    static const auto dropped =
        cp_list({"а", "о", "и", "ия", "ият", "ата", "ото", "ите", "ове", "овете", "ът", "ят", "я"});
    static const auto a_final = cp_list(
        {"ата",  "ята", "и",    "ите",  "еш",   "е",   "ем",   "ете",  "ат",   "ят",   "иш",
         "им",   "ах",  "ахме", "ахте", "аха",  "ях",  "яхме", "яхте", "яха",  "ох",   "охме",
         "охте", "оха", "их",   "ихме", "ихте", "иха", "ех",   "еше",  "ехме", "ехте", "еха",
         "яше",  "аше", "ел",   "ела",  "ело",  "ели", "ал",   "ала",  "ало",  "али",  "ял",
         "яла",  "яло", "яли",  "ил",   "ила",  "ило", "или",  "ейки", "ещ"});
    static const auto m_final =
        cp_list({"ш",  "",   "ме", "те",  "т", "х",  "хме", "хте", "ха", "ше",   "л", "ла",
                 "ло", "ли", "й",  "йте", "н", "на", "но",  "ни",  "не", "нето", "щ", "йки"});
    static const auto o_final = cp_list({"ото", "а", "ата", "ета", "етата"});
    static const auto e_final = cp_list({"ето", "ета", "етата", "ена", "ената", "а", "ата"});
    static const auto i_final = cp_list({"ия", "ият", "а", "о", "ата", "ото", "ите"});
    if (lemma.size() < 2) {
        return {};
    }
    const std::string most = lemma.substr(0, lemma.size() - 1);
    const char last = lemma.back();
    if (last == cp("м")[0] && is_vowel(most.back())) {
        return {{most, &m_final}};
    }
    if (last == cp("а")[0] || last == cp("я")[0]) {
        return {{most, &a_final}};
    }
    if (last == cp("о")[0]) {
        return {{most, &o_final}};
    }
    if (last == cp("е")[0]) {
        return {{most, &e_final}};
    }
    if (last == cp("и")[0]) {
        return {{most, &i_final}};
    }
    if (is_vowel(last)) {
        return {};
    }
    std::vector<Endings> out = {{lemma, &consonant}};
    // A vowel before the last consonant that its forms drop: до́бър -> до́бра, ве́тър -> ве́трове.
    const char before = most.back();
    if (lemma.size() >= 3 && (before == cp("ъ")[0] || before == cp("е")[0])) {
        out.push_back({most.substr(0, most.size() - 1) + last, &dropped});
    }
    return out;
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
                                         const std::unordered_set<std::string>& word_list) {
    std::vector<std::string> forms = {lemma};
    for (const Endings& endings : inflections(lemma)) {
        for (const std::string& ending : *endings.endings) {
            const std::string form = endings.stem + ending;
            if (word_list.count(form) == 1 &&
                std::find(forms.begin(), forms.end(), form) == forms.end()) {
                forms.push_back(form);
            }
        }
    }
    const bool verb = std::any_of(forms.begin(), forms.end(),
                                  [](const std::string& form) { return ends_with(form, cp("ш")); });
    const bool plural_in_ove = !ends_in_vowel(lemma) && std::find(forms.begin(), forms.end(),
                                                                  lemma + cp("ове")) != forms.end();
    const Lemma source{lemma, lemma_vowel, verb, plural_in_ove};
    std::vector<StressedForm> stressed;
    for (const std::string& form : forms) {
        const int vowel = form == lemma ? lemma_vowel : form_vowel(source, form);
        stressed.push_back({form, std::min(vowel, std::max(vowel_count(form) - 1, 0))});
    }
    return stressed;
}

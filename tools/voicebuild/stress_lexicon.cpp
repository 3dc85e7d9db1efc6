#include "tools/voicebuild/stress_lexicon.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/cp1251.h"
#include "tools/voicebuild/stress_forms.h"
#include "tools/voicebuild/stress_words.h"

namespace {

constexpr StressSound stress_sound;

// Unstressed а is spoken with ъ's sounds, in the vowel and in its soft starts, mixed with а's
// own by the share; the first pair names the two vowels, whose every sound is paired.
constexpr std::pair<const char*, const char*> reduced_sounds[] = {{"a", "y"},
                                                                  {"a_lab_on", "y_lab_on"},
                                                                  {"a_alv_on", "y_alv_on"},
                                                                  {"a_vel_on", "y_vel_on"},
                                                                  {"a_hush_on", "y_hush_on"},
                                                                  {"a_lab_von", "y_lab_von"},
                                                                  {"a_alv_von", "y_alv_von"},
                                                                  {"a_hush_von", "y_hush_von"}};

// Letters that carry a syllable, and the vowel sounds that stress changes: a vowel itself and
// the soft starts and other sounds named after it ("a_alv_on"), not its pitch variants, which
// only the intonation chooses after stress has marked the vowel.
// Capitals too: a voice's rules may write a vowel that starts softly as its capital.
constexpr const char* vowel_letters = "аеиоуъюяАЕИОУЪЮЯaeiou";
constexpr const char* vowel_sound_names[] = {"a", "y", "o", "u", "e", "i"};

bool is_vowel_sound(const std::string& name) {
    for (const char* vowel : vowel_sound_names) {
        const std::string base = vowel;
        const bool named_after = name.rfind(base + "_", 0) == 0;
        // "a_p3", and "a_alv_on_p3" of a start that carries the vowel's pitch.
        const std::size_t size = name.size();
        const bool pitch_variant = named_after && size > 3 && name[size - 3] == '_' &&
                                   name[size - 2] == 'p' &&
                                   std::isdigit(static_cast<unsigned char>(name[size - 1]));
        if (name == base || (named_after && !pitch_variant)) {
            return true;
        }
    }
    return false;
}

constexpr int longest_model_ending = 6;
constexpr int least_model_count = 3;
constexpr std::size_t longest_word = 30;  // bytes; the reader's field holds 31

struct Lemma {
    std::string word;
    int vowel = 0;
};

struct WordGroup {
    std::string stem;
    std::vector<std::pair<std::string, int>> endings;  // ending and place, sorted
};

std::string token(const std::string& word) {
    return word.empty() ? "-" : word;
}

// The place of the stressed vowel counted from the word's end.
int place_from_end(const std::string& word, int vowel) {
    return vowel_count(word) - vowel;
}

// The word and its stressed vowel as the source writes it (UTF-8, U+0301 after the vowel).
Lemma written_lemma(const char* utf8) {
    std::string text = utf8;
    Lemma lemma;
    lemma.vowel = -1;
    const std::string acute = "\xCC\x81";
    const std::size_t mark = text.find(acute);
    if (mark != std::string::npos) {
        lemma.vowel = vowel_count(utf8_to_cp1251(text.substr(0, mark))) - 1;
        text.erase(mark, acute.size());
    }
    lemma.word = utf8_to_cp1251(text);
    lemma.vowel = std::max(lemma.vowel, 0);
    return lemma;
}

// The dictionary's words, most often written first; a word written in two ways keeps the
// way it is written more often.
std::vector<Lemma> dictionary_lemmas(const StressedWords& stressed) {
    std::vector<std::pair<int, Lemma>> counted;
    for (const auto& [word, places] : stressed) {
        const WrittenStress* best = &places.front();
        int total = 0;
        for (const WrittenStress& place : places) {
            total += place.count;
            if (place.count > best->count) {
                best = &place;
            }
        }
        counted.push_back({total, Lemma{word, best->vowel}});
    }
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Lemma> lemmas;
    for (auto& [count, lemma] : counted) {
        lemmas.push_back(std::move(lemma));
    }
    return lemmas;
}

// The words to learn from, first those that decide: the grammar's words, then the
// dictionary's.
std::vector<Lemma> all_lemmas(const StressData& data) {
    std::vector<Lemma> lemmas;
    for (const char* word : grammar_words()) {
        lemmas.push_back(written_lemma(word));
    }
    for (Lemma& lemma : dictionary_lemmas(data.stressed)) {
        lemmas.push_back(std::move(lemma));
    }
    return lemmas;
}

std::size_t shared_prefix(const std::vector<StressedForm>& forms) {
    std::size_t n = forms.front().form.size();
    for (const StressedForm& f : forms) {
        std::size_t k = 0;
        while (k < n && k < f.form.size() && f.form[k] == forms.front().form[k]) {
            ++k;
        }
        n = k;
    }
    return n;
}

bool learnable(const std::string& word, const std::set<std::string>& unstressed) {
    return unstressed.count(word) == 0 && word.size() <= longest_word;
}

// Every form of every lemma with its stress. A word as the grammar or the dictionary writes it
// keeps that stress; else the first lemma to make the form decides it.
void stress_all_forms(const StressData& data, std::map<std::string, int>& places,
                      std::vector<WordGroup>& groups, const std::set<std::string>& unstressed) {
    const std::vector<Lemma> lemmas = all_lemmas(data);
    for (const Lemma& lemma : lemmas) {
        if (learnable(lemma.word, unstressed)) {
            places.emplace(lemma.word, place_from_end(lemma.word, lemma.vowel));
        }
    }
    std::set<std::string> done;
    for (const Lemma& lemma : lemmas) {
        if (!learnable(lemma.word, unstressed) || !done.insert(lemma.word).second) {
            continue;
        }
        std::vector<StressedForm> forms = stressed_forms(lemma.word, lemma.vowel, data.forms);
        forms.erase(
            std::remove_if(forms.begin(), forms.end(),
                           [&](const StressedForm& f) { return !learnable(f.form, unstressed); }),
            forms.end());
        if (forms.empty()) {
            continue;
        }
        WordGroup group;
        const std::size_t stem = shared_prefix(forms);
        group.stem = forms.front().form.substr(0, stem);
        for (const StressedForm& f : forms) {
            const auto at = places.emplace(f.form, place_from_end(f.form, f.vowel)).first;
            group.endings.push_back({f.form.substr(stem), at->second});
        }
        std::sort(group.endings.begin(), group.endings.end());
        groups.push_back(std::move(group));
    }
}

// For every ending up to longest_model_ending letters, the place most of the known forms
// with that ending are stressed at; only where it differs from the place of its shorter
// ending, and only when enough forms show it.
std::map<std::string, int> learn_model(const std::map<std::string, int>& places) {
    std::map<std::string, std::map<int, int>> counts;
    for (const auto& [form, place] : places) {
        if (vowel_count(form) < 2) {
            continue;
        }
        for (int k = 0; k <= longest_model_ending && k < static_cast<int>(form.size()); ++k) {
            ++counts[form.substr(form.size() - k)][place];
        }
    }
    auto majority = [](const std::map<int, int>& by_place) {
        int best = 0, best_count = -1;
        for (const auto& [place, count] : by_place) {
            if (count > best_count) {
                best = place;
                best_count = count;
            }
        }
        return best;
    };
    std::map<std::string, int> model;
    for (int k = 0; k <= longest_model_ending; ++k) {
        for (const auto& [ending, by_place] : counts) {
            if (static_cast<int>(ending.size()) != k) {
                continue;
            }
            int total = 0;
            for (const auto& [place, count] : by_place) {
                total += count;
            }
            int inherited = -1;
            for (int shorter = k - 1; shorter >= 0 && inherited < 0; --shorter) {
                const auto found = model.find(ending.substr(ending.size() - shorter));
                inherited = found == model.end() ? -1 : found->second;
            }
            const int place = majority(by_place);
            if (k == 0 || (total >= least_model_count && place != inherited)) {
                model[ending] = place;
            }
        }
    }
    return model;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Each sound named after the reduced vowel ("y", "y_alv_on_p3") with the same sound of the
// vowel it stands for ("a", "a_alv_on_p3"), for the renderer to mix them.
std::string reduced_from_line(const std::map<std::string, int>& sound_codes) {
    const std::string to = reduced_sounds[0].second;
    const std::string from = reduced_sounds[0].first;
    std::string pairs;
    int count = 0;
    for (const auto& [name, code] : sound_codes) {
        const bool named_after = name == to || name.rfind(to + "_", 0) == 0;
        const auto origin =
            named_after ? sound_codes.find(from + name.substr(to.size())) : sound_codes.end();
        if (origin != sound_codes.end()) {
            pairs += " " + std::to_string(code) + " " + std::to_string(origin->second);
            ++count;
        }
    }
    return "reduced_from " + std::to_string(count) + pairs + "\n";
}

bool sound_lines(const std::map<std::string, int>& sound_codes, std::string& out,
                 std::string& error) {
    out += "stressed_length " + number(stress_sound.stressed_length) + "\n";
    out += "unstressed_length " + number(stress_sound.unstressed_length) + "\n";
    out += "stressed_gain " + number(stress_sound.stressed_gain) + "\n";
    out += "unstressed_gain " + number(stress_sound.unstressed_gain) + "\n";
    out += "accent " + std::to_string(stress_sound.accent) + "\n";
    out += "vowels " + utf8_to_cp1251(vowel_letters) + "\n";
    std::vector<int> vowel_codes;
    for (const auto& [name, code] : sound_codes) {
        if (is_vowel_sound(name)) {
            vowel_codes.push_back(code);
        }
    }
    std::sort(vowel_codes.begin(), vowel_codes.end());
    out += "vowel_sounds " + std::to_string(vowel_codes.size());
    for (int code : vowel_codes) {
        out += " " + std::to_string(code);
    }
    out += "\n";
    std::string pairs;
    int pair_count = 0;
    for (const auto& [from, to] : reduced_sounds) {
        const auto f = sound_codes.find(from);
        const auto t = sound_codes.find(to);
        if (f != sound_codes.end() && t != sound_codes.end()) {
            pairs += " " + std::to_string(f->second) + " " + std::to_string(t->second);
            ++pair_count;
        }
    }
    if (pair_count == 0) {
        error = "the voice lacks the sounds of unstressed а";
        return false;
    }
    out += "reduce " + std::to_string(pair_count) + pairs + "\n";
    out += "reduce_share " + number(stress_sound.reduce_share) + "\n";
    out += reduced_from_line(sound_codes);
    return true;
}

}  // namespace

bool stress_file(const StressData& data, const std::map<std::string, int>& sound_codes,
                 std::string& out, std::string& error) {
    out.clear();
    if (!sound_lines(sound_codes, out, error)) {
        return false;
    }
    std::set<std::string> unstressed;
    for (const char* word : unstressed_words()) {
        unstressed.insert(written_lemma(word).word);
    }
    out += "unstressed " + std::to_string(unstressed.size());
    for (const std::string& word : unstressed) {
        out += " " + word;
    }
    out += "\n";

    std::map<std::string, int> places;
    std::vector<WordGroup> groups;
    stress_all_forms(data, places, groups, unstressed);
    std::map<std::vector<std::pair<std::string, int>>, int> pattern_ids;
    std::vector<const std::vector<std::pair<std::string, int>>*> patterns;
    std::set<std::pair<std::string, int>> words;
    for (const WordGroup& group : groups) {
        const auto [at, added] =
            pattern_ids.emplace(group.endings, static_cast<int>(patterns.size()));
        if (added) {
            patterns.push_back(&at->first);
        }
        words.insert({group.stem, at->second});
    }
    out += "patterns " + std::to_string(patterns.size()) + "\n";
    for (const auto* pattern : patterns) {
        out += std::to_string(pattern->size());
        for (const auto& [ending, place] : *pattern) {
            out += " " + token(ending) + " " + std::to_string(place);
        }
        out += "\n";
    }
    out += "words " + std::to_string(words.size()) + "\n";
    for (const auto& [stem, pattern] : words) {
        out += token(stem) + " " + std::to_string(pattern) + "\n";
    }
    const std::map<std::string, int> model = learn_model(places);
    out += "model " + std::to_string(model.size()) + "\n";
    for (const auto& [ending, place] : model) {
        out += token(ending) + " " + std::to_string(place) + "\n";
    }
    return true;
}

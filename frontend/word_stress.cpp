#include "frontend/word_stress.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1251.h"

namespace {

bool is_letter(char byte) {
    const unsigned char b = static_cast<unsigned char>(byte);
    return b >= 0xC0 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
           byte == written_stress_mark;
}

bool is_vowel(const Stress& stress, char byte) {
    return byte != '\0' && std::strchr(stress.vowels, byte) != nullptr;
}

template <typename Rows>
auto rows_with(const StressLexicon& lexicon, const Rows& rows, std::string_view text) {
    return std::equal_range(
        rows.begin(), rows.end(), text, [&lexicon](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string_view>) {
                return a < lexicon.text(b.text);
            } else {
                return lexicon.text(a.text) < b;
            }
        });
}

int lexicon_place(const StressLexicon& lexicon, std::string_view word) {
    for (std::size_t stem_length = word.size() + 1; stem_length-- > 0;) {
        const auto [first, last] = rows_with(lexicon, lexicon.stems, word.substr(0, stem_length));
        for (auto stem = first; stem != last; ++stem) {
            const auto& pattern = lexicon.patterns[static_cast<std::size_t>(stem->pattern)];
            const auto ending = rows_with(lexicon, pattern, word.substr(stem_length));
            if (ending.first != ending.second) {
                return ending.first->place;
            }
        }
    }
    return -1;
}

int model_place(const StressLexicon& lexicon, std::string_view word) {
    for (std::size_t length = word.size() + 1; length-- > 0;) {
        const auto found = rows_with(lexicon, lexicon.model, word.substr(word.size() - length));
        if (found.first != found.second) {
            return found.first->place;
        }
    }
    return 1;
}

// One word at text[begin, end): its vowels marked, its written stress marks noted.
class Word {
public:
    Word(const Stress& stress, const char* text, std::size_t begin, std::size_t end)
        : stress_(stress) {
        for (std::size_t k = begin; k < end; ++k) {
            if (text[k] == written_stress_mark) {
                // A mark counts after a vowel only; a mark after a consonant is dropped.
                if (!letters_.empty() && is_vowel(stress, letters_.back()) &&
                    vowel_count_ <= stress_word_size) {
                    written_vowels_[vowel_count_ - 1] = true;
                    written_ = true;
                }
            } else if (letters_.size() < text_buffer_capacity) {
                letters_ += text[k];
                vowel_count_ += is_vowel(stress, text[k]) ? 1 : 0;
            }
        }
    }

    int vowel_count() const { return vowel_count_; }
    const std::string& letters() const { return letters_; }

    // The mark of the word's vowel number v, from 0.
    StressMark mark(int v) const {
        if (written_) {
            return v < stress_word_size && written_vowels_[v] ? stress_stressed : stress_unstressed;
        }
        if (place_ < 0) {
            place_ = stress_place(stress_, letters_);
        }
        const int stressed = place_ == 0 ? -1 : vowel_count_ - std::min(place_, vowel_count_);
        return v == stressed ? stress_stressed : stress_unstressed;
    }

private:
    const Stress& stress_;
    std::string letters_;
    int vowel_count_ = 0;
    bool written_ = false;
    bool written_vowels_[stress_word_size] = {};
    mutable int place_ = -1;
};

// Calls on_word(begin, end) for every run of letters of text.
template <typename OnWord>
void for_each_word(const char* text, OnWord on_word) {
    std::size_t k = 0;
    while (text[k] != '\0') {
        if (!is_letter(text[k])) {
            ++k;
            continue;
        }
        const std::size_t begin = k;
        while (text[k] != '\0' && is_letter(text[k])) {
            ++k;
        }
        on_word(begin, k);
    }
}

void append_utf8(std::string& out, char byte) {
    out += cp1251_to_utf8(std::string_view(&byte, 1));
}

}  // namespace

int stress_place(const Stress& stress, std::string_view word) {
    const StressLexicon& lexicon = *stress.lexicon;
    if (std::binary_search(lexicon.unstressed.begin(), lexicon.unstressed.end(), word)) {
        return 0;
    }
    const int known = word.size() < stress_word_size ? lexicon_place(lexicon, word) : -1;
    return known >= 0 ? known : model_place(lexicon, word);
}

void decide_stress(const Stress& stress, char* text, VowelStress& vowels) {
    vowels.count = 0;
    for_each_word(text, [&](std::size_t begin, std::size_t end) {
        const Word word(stress, text, begin, end);
        for (int v = 0; v < word.vowel_count() && vowels.count < text_buffer_capacity; ++v) {
            vowels.marks[vowels.count++] = word.mark(v);
        }
    });
    remove_written_stress(text);
}

void remove_written_stress(char* text) {
    char* end = std::remove(text, text + std::strlen(text), written_stress_mark);
    *end = '\0';
}

std::string stressed_words(const Stress& stress, const char* text) {
    std::string out;
    for_each_word(text, [&](std::size_t begin, std::size_t end) {
        const Word word(stress, text, begin, end);
        if (!out.empty()) {
            out += ' ';
        }
        int v = 0;
        for (char letter : word.letters()) {
            append_utf8(out, letter);
            if (is_vowel(stress, letter)) {
                if (word.vowel_count() >= 2 && word.mark(v) == stress_stressed) {
                    out += "\xCC\x81";
                }
                ++v;
            }
        }
    });
    return out;
}

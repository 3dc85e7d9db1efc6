/*
 * Finds the stressed vowel of each word, and gives it as one mark per vowel or as text with
 * accents. for_each_word cuts the text into runs of letters, a Word gathers a run's vowels and
 * written marks, and Word::mark turns to stress_place only when no written mark counted.
 * stress_place tries the unstressed words, then stems with their endings, then the model's
 * endings. All these searches are binary, so the lexicon's tables must be sorted by their bytes.
 */
#include "frontend/word_stress.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1251.h"

namespace {

// The mark byte counts as a letter, so that a mark inside a word does not split it in two.
bool is_letter(char byte) {
    const unsigned char b = static_cast<unsigned char>(byte);
    return b >= 0xC0 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
           byte == written_stress_mark;
}

bool is_vowel(const Stress& stress, char byte) {
    // strchr also finds the terminator of vowels, so a zero byte is ruled out first.
    return byte != '\0' && std::strchr(stress.vowels, byte) != nullptr;
}

// The first of rows whose text is text, or rows' end.
template <typename Rows>
auto first_with(const StressLexicon& lexicon, const Rows& rows, std::string_view text) {
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), text,
        [&lexicon](const auto& row, std::string_view t) { return lexicon.text(row.text) < t; });
    return found != rows.end() && lexicon.text(found->text) == text ? found : rows.end();
}

// The stems that begin with word's first `length` bytes lie together in the sorted stems,
// and those of exactly that length come first among them. So each longer prefix is found
// inside the range of the one before, comparing a single byte: far fewer comparisons than a
// search of all the stems for every prefix.
struct StemRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

int stem_ranges(const StressLexicon& lexicon, std::string_view word, StemRange* ranges) {
    const std::vector<StressStem>& stems = lexicon.stems;
    ranges[0] = {0, stems.size()};
    int depth = 0;
    for (std::size_t length = 1; length <= word.size(); ++length) {
        const auto begin = stems.begin() + static_cast<std::ptrdiff_t>(ranges[depth].first);
        const auto end = stems.begin() + static_cast<std::ptrdiff_t>(ranges[depth].last);
        // Stems equal to the shorter prefix have no byte at length - 1; they sort first and are
        // skipped before that byte is read.
        const auto longer = std::partition_point(
            begin, end, [length](const StressStem& s) { return s.text.length < length; });
        const auto byte = [&lexicon, length](const StressStem& s) {
            return static_cast<unsigned char>(lexicon.bytes[s.text.at + length - 1]);
        };
        // Bytes are compared unsigned, the order string_view sorts by; as signed chars, Cyrillic
        // letters would fall before Latin ones.
        const unsigned char wanted = static_cast<unsigned char>(word[length - 1]);
        const auto first =
            std::partition_point(longer, end, [&](const StressStem& s) { return byte(s) < wanted; });
        const auto last =
            std::partition_point(first, end, [&](const StressStem& s) { return byte(s) == wanted; });
        if (first == last) {
            break;
        }
        ranges[++depth] = {static_cast<std::size_t>(first - stems.begin()),
                           static_cast<std::size_t>(last - stems.begin())};
    }
    return depth;
}

// The longest stem wins: if a word of 5 bytes reaches depth 3, stems of 3 bytes are tried with its
// last 2 as ending, then stems of 2 with its last 3, down to an empty stem. Gives -1 when no stem
// and ending fit together. A word longer than stress_word_size would overrun ranges.
int lexicon_place(const StressLexicon& lexicon, std::string_view word) {
    StemRange ranges[stress_word_size + 1];
    for (int length = stem_ranges(lexicon, word, ranges); length >= 0; --length) {
        const std::size_t stem_length = static_cast<std::size_t>(length);
        // Stems of the same text may have different patterns, so each is tried until one has the
        // ending.
        for (std::size_t k = ranges[length].first;
             k < ranges[length].last && lexicon.stems[k].text.length == stem_length; ++k) {
            const auto& pattern =
                lexicon.patterns[static_cast<std::size_t>(lexicon.stems[k].pattern)];
            const auto ending = first_with(lexicon, pattern, word.substr(stem_length));
            if (ending != pattern.end()) {
                return ending->place;
            }
        }
    }
    return -1;
}

int model_place(const StressLexicon& lexicon, std::string_view word) {
    // Tries the whole word as an ending first, then ever shorter ones, down to the empty ending at
    // length 0. With no match at all the last vowel is stressed.
    for (std::size_t length = word.size() + 1; length-- > 0;) {
        const auto found = first_with(lexicon, lexicon.model, word.substr(word.size() - length));
        if (found != lexicon.model.end()) {
            return found->place;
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
                    // The vowel just stored has number vowel_count_ - 1, and the check above keeps
                    // that index inside the array.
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
        // Written marks replace the lookup entirely, and a word with two marked vowels gets both
        // stressed.
        if (written_) {
            return v < stress_word_size && written_vowels_[v] ? stress_stressed : stress_unstressed;
        }
        // Looked up at the first question and kept, so asking about every vowel searches the
        // lexicon once.
        if (place_ < 0) {
            place_ = stress_place(stress_, letters_);
        }
        // Turns a place counted from the end into a vowel number from 0: with 3 vowels, place 1
        // gives 2, the last. A place beyond the word, such as 5, is cut to 3 and gives 0, the
        // first; place 0 gives -1, which matches no vowel.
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
    // Longer words skip the stems, whose search has room for a limited number of prefixes, and go
    // to the model. A known place of 0 is an answer too, so only a negative one falls through.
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
    // Comes last, because the marks must still be in the text while its words are read.
    remove_written_stress(text);
}

void remove_written_stress(char* text) {
    // The kept bytes move forward in place, so the text can only get shorter and needs no extra
    // room.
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
        // Counts vowels, not letters, since mark takes a vowel's number.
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

#include "frontend/normalization_passes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "frontend/text_buffer.h"
#include "frontend/unit_table.h"

namespace {

// Membership in a NUL-terminated letter list; the terminator never matches.
class LetterSet {
public:
    explicit LetterSet(const char* list, std::size_t size) {
        for (std::size_t i = 0; i < size && list[i] != '\0'; ++i) {
            has_[static_cast<unsigned char>(list[i])] = true;
        }
    }
    bool contains(char letter) const { return has_[static_cast<unsigned char>(letter)]; }

private:
    bool has_[256] = {};
};

template <std::size_t N>
LetterSet letters_of(const char (&list)[N]) {
    return LetterSet(list, N);
}

// For each byte, the index of its first occurrence in a NUL-terminated list, or -1.
class LetterPositions {
public:
    LetterPositions(const char* list, std::size_t size) {
        std::fill(std::begin(position_), std::end(position_), -1);
        const std::size_t length = strnlen(list, size);
        for (std::size_t i = length; i-- > 0;) {
            position_[static_cast<unsigned char>(list[i])] = static_cast<std::int8_t>(i);
        }
    }
    int operator[](char letter) const { return position_[static_cast<unsigned char>(letter)]; }

private:
    std::int8_t position_[256];  // lists hold fewer than 128 letters
};

// The abbreviations chained by their first byte in file order, so that the first match in a
// chain is the first match in the file.
class AbbreviationFinder {
public:
    explicit AbbreviationFinder(const SpeechEngine& engine) : engine_(engine) {
        std::fill(std::begin(first_), std::end(first_), none);
        const int count = std::clamp(engine.text.abbreviation_count, 0, abbreviation_capacity);
        for (int a = count - 1; a >= 0; --a) {
            const unsigned char first =
                static_cast<unsigned char>(engine.text.abbreviation_table[a].text[0]);
            next_[a] = first_[first];
            first_[first] = static_cast<std::uint8_t>(a);
        }
    }

    // The first row, in file order, whose text stands at at.
    const AbbreviationEntry* at(const char* at) const {
        for (int a = first_[static_cast<unsigned char>(at[0])]; a != none; a = next_[a]) {
            const AbbreviationEntry& row = engine_.text.abbreviation_table[a];
            if (row.text_length > 0 && bytes_match(at, row.text, row.text_length)) {
                return &row;
            }
        }
        return nullptr;
    }

private:
    static constexpr std::uint8_t none = 0xFF;  // row numbers stay below 100

    const SpeechEngine& engine_;
    std::uint8_t first_[256];
    std::uint8_t next_[abbreviation_capacity];
};

}  // namespace

bool expand_abbreviations(const SpeechEngine& engine, char* text, int capacity) {
    const AbbreviationFinder abbreviations(engine);
    TextBuilder out(capacity);
    out.append(' ');
    int pos = 0;
    while (text[pos] != '\0') {
        int unit = match_unit(engine, text, pos);
        if (const AbbreviationEntry* row = abbreviations.at(text + pos)) {
            out.append(row->expansion, row->expansion_length);
            pos += row->text_length;
        } else if (unit >= 0) {
            int length = engine.text.units[unit].length;
            out.append(text + pos, length);
            pos += length;
        } else {
            out.append(text[pos]);
            pos += 1;
        }
    }
    return out.copy_to(text);
}

void substitute_pairs(const SpeechEngine& engine, char* text) {
    const LetterSet followers = letters_of(engine.text.follower_letters);
    const LetterSet to_letters = letters_of(engine.text.pair_to_letters);
    const LetterPositions from_letters(engine.text.pair_from_letters, pair_letters_size);
    const int partners = static_cast<int>(strnlen(engine.text.pair_to_letters, pair_letters_size));
    // Going left to right, text[k + 1] still holds its byte from before the pass.
    for (std::size_t k = 0; text[k] != '\0' && text[k + 1] != '\0'; ++k) {
        int j = from_letters[text[k]];
        char next = text[k + 1];
        // A from-letter without a partner stays as it is.
        if (j >= 0 && j < partners && (followers.contains(next) || to_letters.contains(next))) {
            text[k] = engine.text.pair_to_letters[j];
        }
    }
}

bool remove_spaces(const SpeechEngine& engine, char* text, int capacity) {
    if (text[0] == '\0') {
        return true;
    }
    const LetterSet keep = letters_of(engine.text.space_keep_letters);
    TextBuilder out(capacity);
    out.append(text[0]);
    for (std::size_t j = 1; text[j] != '\0'; ++j) {
        if (text[j] != ' ' || (keep.contains(text[j - 1]) && keep.contains(text[j + 1]))) {
            out.append(text[j]);
        }
    }
    out.append(' ');
    return out.copy_to(text);
}

bool expand_letters(const SpeechEngine& engine, char* text, int capacity) {
    if (text[0] == '\0') {
        return true;
    }
    const LetterSet followers = letters_of(engine.text.follower_letters);
    // The row each letter expands by: the first of rows 1 .. count - 1 whose head begins
    // with it. Row 0 is never used, so 0 stands for none.
    std::uint8_t row_for[256] = {};
    const int rows = std::clamp(engine.text.expansion_count, 0, expansion_capacity);
    for (int r = rows - 1; r >= 1; --r) {
        row_for[static_cast<unsigned char>(engine.text.expansion_table[r].head[0])] =
            static_cast<std::uint8_t>(r);
    }
    row_for[0] = 0;
    TextBuilder out(capacity);
    std::size_t i = 0;
    for (; text[i + 1] != '\0'; ++i) {
        const int row = row_for[static_cast<unsigned char>(text[i])];
        if (row != 0 && followers.contains(text[i + 1])) {
            const char* replacement = engine.text.expansion_table[row].replacement;
            out.append(replacement, strnlen(replacement, expansion_field_size));
        } else {
            out.append(text[i]);
        }
    }
    out.append(text[i]);
    return out.copy_to(text);
}

void apply_letter_rule(const SpeechEngine& engine, char* text) {
    const LetterSet followers = letters_of(engine.text.letter_rule_followers);
    const char from = engine.text.letter_rule_from;
    if (engine.text.letter_rule_to == '\0') {
        return;  // a rule without its replacement letter would cut the text short
    }
    for (std::size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; ++i) {
        if (text[i] == from && followers.contains(text[i + 1])) {
            text[i] = engine.text.letter_rule_to;
        }
    }
}

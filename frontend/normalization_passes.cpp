#include "frontend/normalization_passes.h"

#include <cstring>

#include "frontend/text_buffer.h"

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

int position_in(const char* list, std::size_t size, char letter) {
    for (std::size_t i = 0; i < size && list[i] != '\0'; ++i) {
        if (list[i] == letter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const AbbreviationEntry* abbreviation_at(const SpeechEngine& engine, const char* at) {
    for (int a = 0; a < engine.abbreviation_count && a < abbreviation_capacity; ++a) {
        const AbbreviationEntry& row = engine.abbreviation_table[a];
        if (row.text_length > 0 && bytes_match(at, row.text, row.text_length)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

bool expand_abbreviations(const SpeechEngine& engine, const UnitIndex& units, char* text,
                          int capacity) {
    TextBuilder out(capacity);
    out.append(' ');
    int pos = 0;
    while (text[pos] != '\0') {
        int unit = match_unit(engine, units, text, pos);
        if (const AbbreviationEntry* row = abbreviation_at(engine, text + pos)) {
            out.append(row->expansion, row->expansion_length);
            pos += row->text_length;
        } else if (unit >= 0) {
            int length = engine.units[unit].length;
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
    const LetterSet followers = letters_of(engine.follower_letters);
    const LetterSet to_letters = letters_of(engine.pair_to_letters);
    const int partners = static_cast<int>(strnlen(engine.pair_to_letters, pair_letters_size));
    // Going left to right, text[k + 1] still holds its byte from before the pass.
    for (std::size_t k = 0; text[k] != '\0' && text[k + 1] != '\0'; ++k) {
        int j = position_in(engine.pair_from_letters, pair_letters_size, text[k]);
        char next = text[k + 1];
        // A from-letter without a partner stays as it is.
        if (j >= 0 && j < partners && (followers.contains(next) || to_letters.contains(next))) {
            text[k] = engine.pair_to_letters[j];
        }
    }
}

bool remove_spaces(const SpeechEngine& engine, char* text, int capacity) {
    if (text[0] == '\0') {
        return true;
    }
    const LetterSet keep = letters_of(engine.space_keep_letters);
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
    const LetterSet followers = letters_of(engine.follower_letters);
    // The row each letter expands by: the first of rows 1 .. count - 1 whose head begins
    // with it. Row 0 is never used.
    const ExpansionEntry* row_for[256] = {};
    int rows =
        engine.expansion_count < expansion_capacity ? engine.expansion_count : expansion_capacity;
    for (int r = rows - 1; r >= 1; --r) {
        row_for[static_cast<unsigned char>(engine.expansion_table[r].head[0])] =
            &engine.expansion_table[r];
    }
    row_for[0] = nullptr;
    TextBuilder out(capacity);
    std::size_t i = 0;
    for (; text[i + 1] != '\0'; ++i) {
        const ExpansionEntry* row = row_for[static_cast<unsigned char>(text[i])];
        if (row != nullptr && followers.contains(text[i + 1])) {
            out.append(row->replacement, strnlen(row->replacement, expansion_field_size));
        } else {
            out.append(text[i]);
        }
    }
    out.append(text[i]);
    return out.copy_to(text);
}

void apply_letter_rule(const SpeechEngine& engine, char* text) {
    const LetterSet followers = letters_of(engine.letter_rule_followers);
    const char from = engine.letter_rule_from;
    if (engine.letter_rule_to == '\0') {
        return;  // a rule without its replacement letter would cut the text short
    }
    for (std::size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; ++i) {
        if (text[i] == from && followers.contains(text[i + 1])) {
            text[i] = engine.letter_rule_to;
        }
    }
}

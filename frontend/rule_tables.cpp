/*
 * Turns a voice's rule files into the fixed-size tables the text rules use. A small reader holds
 * one file's text and hands out counts, letters and words in sequence, so each loader must ask for
 * them in the order the file lists them. The loaders collect into zeroed locals and copy these
 * over the engine's tables even when reading failed, which clears what an earlier voice left. A
 * last function runs the loaders for the rules that are switched on.
 */
#include "frontend/rule_tables.h"

#include <algorithm>
#include <cstring>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"

namespace {

constexpr const char* end_of_abbreviations = "###";

class RuleFile {
public:
    explicit RuleFile(const char* path)
        : open_(read_token_text(path, voice_table_size_limit, text_)) {}

    bool is_open() const { return open_; }

    bool read_count(std::int32_t& count) { return read_int_token(text_, count); }

    // Only a token's first byte counts as its letter.
    bool read_letter(char& letter) {
        char token[8];
        if (read_token(text_, token, sizeof token) == 0) {
            return false;
        }
        letter = token[0];
        return true;
    }

    // Reads count letter tokens; the first size - 1 of them make the list, which ends with a
    // NUL right after its last letter. Stops at the end of the file.
    bool read_letter_list(std::int32_t count, char* list, int size, int first = 0) {
        // Bytes of list before first are the caller's and stay as they are. A count of zero or
        // less reads nothing and ends the list right there.
        int length = first;
        for (std::int32_t i = 0; i < count; ++i) {
            char letter = 0;
            if (!read_letter(letter)) {
                list[length] = '\0';
                return false;
            }
            // Letters that find no room are still read, so that the next read starts after the
            // whole list and not in its middle.
            if (length < size - 1) {
                list[length++] = letter;
            }
        }
        list[length] = '\0';
        return true;
    }

    // A word and its full length (the stored word is cut to size - 1 bytes).
    std::size_t read_word(char* word, std::size_t size) { return read_token(text_, word, size); }

private:
    // Must stay declared before open_: members are initialized in this order, and the initializer
    // of open_ fills text_.
    TokenText text_;
    bool open_;
};

// Both arrays must have the same size N, or the call does not compile. The bytes after the NUL are
// copied too.
template <std::size_t N>
void replace_list(char (&target)[N], const char (&source)[N]) {
    std::memcpy(target, source, N);
}

}  // namespace

bool load_expansion_file(SpeechEngine& engine, const char* path) {
    // A space always leads the followers, even when the file cannot be opened; the file's letters
    // are therefore stored from index 1.
    char followers[follower_letters_size] = " ";
    ExpansionEntry rows[expansion_capacity] = {};
    std::int32_t row_count = 0;
    RuleFile file(voice_path(engine.voice_folder, path).c_str());
    std::int32_t letters = 0;
    std::int32_t listed_rows = 0;
    if (file.is_open() && file.read_count(letters) &&
        file.read_letter_list(letters, followers, follower_letters_size, 1) &&
        file.read_count(listed_rows)) {
        // The listed count is only an upper bound: a negative one gives no rows, one above the
        // capacity is cut to it, and the loop ends sooner if the words run out.
        std::int32_t wanted = std::clamp(listed_rows, 0, expansion_capacity);
        while (row_count < wanted) {
            char head[64];
            char replacement[64];
            if (file.read_word(head, sizeof head) == 0) {
                break;
            }
            std::size_t length = file.read_word(replacement, sizeof replacement);
            if (length == 0) {
                break;
            }
            // The row is counted before its length is checked, so one with too long a replacement
            // stays zeroed in its place and the rows after it keep their positions.
            ExpansionEntry& row = rows[row_count++];
            if (length < static_cast<std::size_t>(expansion_field_size)) {
                // A head longer than its field is cut, and the NUL is then set by hand because the
                // cut copy brings none. The replacement is known to fit with its own NUL.
                std::memcpy(row.head, head, std::min(std::strlen(head) + 1, sizeof row.head));
                row.head[expansion_field_size - 1] = '\0';
                std::memcpy(row.replacement, replacement, length + 1);
            }
        }
    }
    replace_list(engine.text.follower_letters, followers);
    std::copy_n(rows, expansion_capacity, engine.text.expansion_table);
    engine.text.expansion_count = row_count;
    return file.is_open();
}

bool load_letter_rule_file(SpeechEngine& engine, const char* path) {
    char from = 0;
    char to = 0;
    char followers[letter_rule_followers_size] = {};
    RuleFile file(voice_path(engine.voice_folder, path).c_str());
    std::int32_t letters = 0;
    // The two letters are kept even if the count after them is missing; the followers are then
    // empty.
    if (file.is_open() && file.read_letter(from) && file.read_letter(to) &&
        file.read_count(letters)) {
        file.read_letter_list(letters, followers, letter_rule_followers_size);
    }
    engine.text.letter_rule_from = from;
    engine.text.letter_rule_to = to;
    replace_list(engine.text.letter_rule_followers, followers);
    return file.is_open();
}

bool load_space_rule_file(SpeechEngine& engine, const char* path) {
    char keep[space_keep_letters_size] = {};
    RuleFile file(voice_path(engine.voice_folder, path).c_str());
    std::int32_t letters = 0;
    if (file.is_open() && file.read_count(letters)) {
        file.read_letter_list(letters, keep, space_keep_letters_size);
    }
    replace_list(engine.text.space_keep_letters, keep);
    return file.is_open();
}

bool load_pair_rule_file(SpeechEngine& engine, const char* path) {
    char from[pair_letters_size] = {};
    char to[pair_letters_size] = {};
    RuleFile file(voice_path(engine.voice_folder, path).c_str());
    std::int32_t from_count = 0;
    std::int32_t to_count = 0;
    // The second list is read only after the first is complete, since its count stands right
    // behind the first list's letters.
    if (file.is_open() && file.read_count(from_count) &&
        file.read_letter_list(from_count, from, pair_letters_size) && file.read_count(to_count)) {
        file.read_letter_list(to_count, to, pair_letters_size);
    }
    replace_list(engine.text.pair_from_letters, from);
    replace_list(engine.text.pair_to_letters, to);
    return file.is_open();
}

bool load_abbreviation_file(SpeechEngine& engine, const char* path) {
    AbbreviationEntry rows[abbreviation_capacity] = {};
    std::int32_t row_count = 0;
    RuleFile file(voice_path(engine.voice_folder, path).c_str());
    while (file.is_open() && row_count < abbreviation_capacity) {
        char text[64];
        char expansion[64];
        std::size_t text_length = file.read_word(text, sizeof text);
        // The list ends at its end mark, at the end of the file or when the table is full,
        // whichever comes first.
        if (text_length == 0 || std::strcmp(text, end_of_abbreviations) == 0) {
            break;
        }
        std::size_t expansion_length = file.read_word(expansion, sizeof expansion);
        if (expansion_length == 0) {
            break;  // a text without its expansion is left out
        }
        constexpr std::size_t longest = abbreviation_field_size - 1;
        // The lengths are those of the full words, not of the stored ones, so a cut word is
        // recognized here. Both words have been read by now, and the next round starts at a new
        // pair.
        if (text_length > longest || expansion_length > longest) {
            continue;
        }
        AbbreviationEntry& row = rows[row_count++];
        std::memcpy(row.text, text, text_length + 1);
        std::memcpy(row.expansion, expansion, expansion_length + 1);
        row.text_length = static_cast<std::uint8_t>(text_length);
        row.expansion_length = static_cast<std::uint8_t>(expansion_length);
    }
    // Copying the full capacity, not just row_count rows, also zeroes the rows left from a longer
    // table.
    std::copy_n(rows, abbreviation_capacity, engine.text.abbreviation_table);
    engine.text.abbreviation_count = row_count;
    return file.is_open();
}

void load_rule_tables(SpeechEngine& engine, UnopenedFile report) {
    // A file that cannot be opened is reported, if anyone listens, and does not stop the loaders
    // after it.
    auto load = [&](bool (*loader)(SpeechEngine&, const char*), const char* path) {
        if (!loader(engine, path) && report != nullptr) {
            report(path);
        }
    };
    load(load_expansion_file, engine.text.expansion_path);
    // A rule that is off has its loader skipped, so its table is not cleared but keeps what it
    // held.
    if (engine.text.letter_rule_on != 0) {
        load(load_letter_rule_file, engine.text.letter_rule_path);
    }
    if (engine.text.space_rule_on != 0) {
        load(load_space_rule_file, engine.text.space_rule_path);
    }
    if (engine.text.abbreviation_rule_on != 0) {
        load(load_abbreviation_file, engine.text.abbreviation_path);
    }
    if (engine.text.pair_rule_on != 0) {
        load(load_pair_rule_file, engine.text.pair_rule_path);
    }
}

/*
 * Loads a voice extension file whole and walks its tokens, handing each complete record to the
 * caller's function. One key buffer and one word list serve all the records, so a callback must
 * copy whatever it wants to keep.
 */
#include "frontend/keyed_list_file.h"

#include <cstring>

#include "engine/token_reader.h"
#include "engine/voice_file.h"

bool read_keyed_lists(const char* path, const KeyedRecord& record) {
    TokenText text;
    if (!read_token_text(path, voice_table_size_limit, text)) {
        return false;
    }
    read_keyed_lists(text, record);
    return true;
}

void read_keyed_lists(TokenText& file, const KeyedRecord& record) {
    char key[keyed_word_size];
    std::int32_t count = 0;
    WordList words;
    bool whole = true;
    while (whole && read_token(file, key, sizeof key) > 0 && read_int_token(file, count)) {
        words.count = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            char word[keyed_word_size];
            const std::size_t length = read_token(file, word, sizeof word);
            if (length == 0) {
                whole = false;
                break;
            }
            if (words.count < keyed_list_capacity) {
                char* slot = words.words[words.count++];
                slot[0] = '\0';
                // read_token can report a length that the buffer could not hold, so the word is
                // copied, NUL included, just when it fitted; otherwise the slot stays empty and
                // still counts.
                if (length < sizeof word) {
                    std::memcpy(slot, word, length + 1);
                }
            }
        }
        if (whole) {
            record(key, words);
        }
    }
}

int list_number(const WordList& list, int index, int fallback) {
    std::int32_t value = 0;
    if (index < 0 || index >= list.count || !parse_int_token(list.words[index], value)) {
        return fallback;
    }
    return value;
}

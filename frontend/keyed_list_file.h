#pragma once
// The format of a voice's extension files: whitespace-separated records "key count word…".
// A word too long for its slot is kept as an empty word, so that the words after it keep
// their places; words beyond a list's room are read and left out. Reading ends at the end of
// the file or at a record that is cut short.

#include <functional>

#include "engine/token_reader.h"
#include "engine/voice_extensions.h"

using KeyedRecord = std::function<void(const char* key, const WordList& words)>;

// Calls back once per complete record; false when the file cannot be opened.
bool read_keyed_lists(const char* path, const KeyedRecord& record);
// The same from the file's text.
void read_keyed_lists(TokenText& text, const KeyedRecord& record);

// The list's word as a number; fallback when it is none.
int list_number(const WordList& list, int index, int fallback);

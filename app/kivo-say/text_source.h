#pragma once
// The text to speak, read block by block from a file or standard input and cut into the
// utterances that the whole text would be cut into. It holds one block and the utterance
// being gathered, whatever the text's length: a text without marks is cut after a word near
// 256 KiB, or at 256 KiB when it has no word's end either.

#include <cstdio>
#include <string>

#include "app/kivo-say/command_line.h"
#include "engine/speech_engine.h"

struct TextSource {
    std::FILE* file = nullptr;
    bool own_file = false;
    InputCode code = InputCode::detect;  // detect until a byte beyond ASCII comes
    std::FILE* trace = nullptr;          // where the code decided is told; none: not told
    bool first_block = true;
    std::string text;       // Windows-1251 text from the current utterance on
    std::string utf8_tail;  // the start of a character that the next block completes
    bool at_end = false;    // text holds the rest of the input
    bool read_failed = false;
    bool handed_out = false;  // at least one utterance was given
    std::int64_t bytes_read = 0;  // from the input so far
    std::int64_t input_size = 0;  // of a regular file; 0 for anything else
    bool whole = false;           // the text was given whole (a book's), not read
    std::string held;             // that text, Windows-1251, taken a block at a time
    std::size_t held_taken = 0;
    std::string title;        // of a book, UTF-8, for the output's tags
    std::string author;
};

// Opens path ("" or "-": standard input) and reads its first block; false when it cannot be
// read. With InputCode::detect the code is decided as the editor decides a document's, from
// the first block that holds a byte beyond ASCII (before it, both codes read alike): UTF-8
// when that block is valid UTF-8 (a byte-order mark, dropped, included), else Windows-1251.
bool open_text_source(TextSource& source, const std::string& path, InputCode code,
                      std::FILE* trace = nullptr);
void close_text_source(TextSource& source);
// A source of a text already held whole (a book's), in Windows-1251.
void hold_text_source(TextSource& source, std::string text);

// The next utterance; false at the end of the text or when reading fails (read_failed).
bool next_text_utterance(TextSource& source, const Setting& utterance_length,
                         std::string& utterance, char& following_mark);

#pragma once
// The five letter-rule files of a voice and their loaders.
//
// Each loader builds its table aside and then replaces the engine's table whole, so every
// list is rewritten from its first byte. What does not fit a table is left out the same way
// every time: letters beyond a list's room, rows beyond 100, a replacement longer than 6
// bytes or an abbreviation or expansion longer than 24 bytes (that row is dropped; an
// expansion row keeps its place but never matches). A file that cannot be opened leaves its
// table empty and makes its loader return false; a file cut short keeps what was complete.

#include <functional>

#include "engine/speech_engine.h"

bool load_expansion_file(SpeechEngine& engine, const char* path);
bool load_letter_rule_file(SpeechEngine& engine, const char* path);
bool load_space_rule_file(SpeechEngine& engine, const char* path);
bool load_abbreviation_file(SpeechEngine& engine, const char* path);
bool load_pair_rule_file(SpeechEngine& engine, const char* path);

// Calls back with the path of every rule file that could not be opened.
using UnopenedFile = std::function<void(const char* path)>;

// The expansion file always; each of the other four only when its rule is on.
void load_rule_tables(SpeechEngine& engine, UnopenedFile report = nullptr);

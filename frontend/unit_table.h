#pragma once
// The unit table: short texts of at most 7 bytes, each speaking up to 10 sound codes, ordered
// longest text first so that the first match at a position is the longest one.

#include <cstdint>

#include "engine/speech_engine.h"

// Reads the unit table file into the engine, replacing the previous table, and orders it.
// The table is built aside and copied in whole. Rows that do not fit the table are left out:
// a text longer than 7 bytes drops its row, codes after the tenth are dropped, rows after the
// 540th (the 3,000th with a large inventory) are dropped; reading ends at "END", at the end of the
// file or at a token of the wrong kind, and a row cut off there is dropped. Returns false when the
// file cannot be opened, which leaves the table empty.
bool load_unit_table(SpeechEngine& engine, const char* path);

// The first row, in table order, whose text equals the bytes of text from pos on; -1 when
// none does. The comparison stops at the text's terminating NUL. Looks in the index that the
// loader builds.
int match_unit(const SpeechEngine& engine, const char* text, int pos);

// The same by a scan over every row.
int match_unit_by_scan(const SpeechEngine& engine, const char* text, int pos);

// Rebuilds engine.text.unit_index from the rows; the loader calls it, and so must anything else
// that changes units or units_count.
void index_units(SpeechEngine& engine);

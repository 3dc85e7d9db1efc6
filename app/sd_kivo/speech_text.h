#pragma once
// What the front end reads of a message: the punctuation and spelling modes applied to the
// UTF-8 text, then the text in Windows-1251.

#include <string>
#include <string_view>

// speech-dispatcher's punctuation modes, from silent to every sign spoken.
enum class PunctuationMode { none, some, most, all };

// The UTF-8 text with the signs of the mode replaced by their Bulgarian names, or, when
// spelling, every character spoken on its own: letters by their names, other signs by
// theirs, one after another with a short pause between them.
std::string expand_for_speech(std::string_view utf8, PunctuationMode mode, bool spelling);

// UTF-8 to the front end's Windows-1251. A character Windows-1251 lacks, a control
// character and a byte that is not UTF-8 each become one space, which the front end
// speaks as a pause; no character is dropped.
std::string front_end_text(std::string_view utf8);

// A key name as speech-dispatcher sends it ("a", "space", "shift_a", "enter") as text to
// spell: a single character is spelled, other names are spoken with '_' as a pause.
std::string key_text(std::string_view key);

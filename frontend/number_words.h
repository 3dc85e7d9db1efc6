#pragma once
// Numbers read as words. The voice's number words file ("key count word…" records, see
// keyed_list_file.h) gives every word; with no such file the pass never runs.
//
// The pass rewrites a folded utterance: digit strings become cardinals up to
// 999 999 999 999 (groups of three digits may be joined by spaces or dots), "-5" says the
// minus, "3,5" the decimal point, "22-ри" an ordinal in the gender of its suffix, a number
// before a year word an ordinal feminine, a day before a month name an ordinal masculine, a
// date "22.12.2026" day, month and year. The last word of a cardinal takes the gender of the
// noun after it when the voice lists that noun, else the counting form. Longer digit strings,
// and those that begin with 0, are read digit by digit.

#include "engine/speech_engine.h"

// The keys of the number words file, in the order of NumberWords::lists.
enum NumberList : int {
    list_digits,            // 10 counting forms: нула едно две …
    list_masculine,         // 2: един два
    list_feminine,          // 2: една две
    list_teens,             // 10: десет … деветнадесет
    list_tens,              // 8: двадесет … деветдесет
    list_hundreds,          // 9: сто … деветстотин
    list_thousand,          // 2: one, many
    list_million,           // 2
    list_billion,           // 2
    list_ordinals,          // 9: първи … девети
    list_ordinal_teens,     // 10
    list_ordinal_tens,      // 8
    list_ordinal_hundreds,  // 9
    list_ordinal_scales,    // 3: thousandth, millionth, billionth
    list_endings,           // triples: masculine ending, feminine, neuter
    list_and,               // 1
    list_minus,             // 1
    list_point,             // 1: the word of a decimal comma
    list_times,             // 1: the word of "4х4"
    list_times_letters,     // letters that stand for it between two numbers
    list_masculine_suffixes,
    list_feminine_suffixes,
    list_neuter_suffixes,
    list_year_words,       // after a number, make it a year: г. год.
    list_year,             // 1: the word a date's year ends with
    list_months,           // 12 names, for dates
    list_masculine_nouns,  // after a number, they decide its gender
    list_feminine_nouns,   // (day words, the month names, are masculine)
};
static_assert(list_feminine_nouns + 1 == number_list_count);

// Replaces the number words; false when the file cannot be opened (nothing is then loaded).
bool load_number_words(SpeechEngine& engine, const char* path);

// Rewrites text in place; false, leaving it unchanged, when the result would not fit into
// capacity bytes (its NUL included).
bool read_numbers(const SpeechEngine& engine, char* text, int capacity);

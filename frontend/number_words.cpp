/*
 * Fills the engine's number words from a voice file. The old lists are cleared first, then the
 * file reader calls back with each key and its words, and the key's position in a table of names
 * picks the list to fill.
 */
#include "frontend/number_words.h"

#include <cstring>
#include <iterator>

#include "engine/voice_path.h"
#include "frontend/keyed_list_file.h"

namespace {

// Entry k names lists[k], so the order must follow NumberList exactly: a swapped pair would still
// compile but load words into the wrong lists.
constexpr const char* list_keys[number_list_count] = {
    "digits",
    "masculine",
    "feminine",
    "teens",
    "tens",
    "hundreds",
    "thousand",
    "million",
    "billion",
    "ordinals",
    "ordinal_teens",
    "ordinal_tens",
    "ordinal_hundreds",
    "ordinal_scales",
    "endings",
    "and",
    "minus",
    "point",
    "times",
    "times_letters",
    "masculine_suffixes",
    "feminine_suffixes",
    "neuter_suffixes",
    "year_words",
    "year",
    "months",
    "masculine_nouns",
    "feminine_nouns",
};

}  // namespace

bool load_number_words(SpeechEngine& engine, const char* path) {
    NumberWords& target = engine.text.number_words;
    target = NumberWords{};
    const bool opened = read_keyed_lists(voice_path(engine.voice_folder, path).c_str(),
                                         [&target](const char* key, const WordList& words) {
                                             // An unknown key matches nothing and is ignored; a
                                             // repeated one replaces the words it gave before.
                                             for (int k = 0; k < number_list_count; ++k) {
                                                 if (std::strcmp(key, list_keys[k]) == 0) {
                                                     target.lists[k] = words;
                                                 }
                                             }
                                         });
    target.loaded = opened;
    return opened;
}

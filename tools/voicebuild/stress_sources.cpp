/*
 * Reads the dictionary and the word list into StressData, turning both from UTF-8 into lower-case
 * Windows-1251 so that their words can be compared byte by byte. read_stress_sources unpacks the
 * gzip dictionary, has collect_stressed_words scan it, then reuses the text buffer for the word
 * list, which read_forms splits into lines. If the second file fails, the dictionary's words are
 * already in data. is_vowel and vowel_count know only lower-case bytes, so case is folded before
 * either is asked.
 */
#include "tools/voicebuild/stress_sources.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp1251.h"
#include "platform/utf8.h"

namespace {

constexpr char32_t acute = 0x301;

bool is_cyrillic_letter(char32_t cp) {
    return cp >= 0x410 && cp <= 0x44F;
}

// Capitals fill 0xC0 to 0xDF and their small letters lie 0x20 higher: А, 0xC0, becomes 0xE0.
unsigned char lower(unsigned char byte) {
    return byte >= 0xC0 && byte <= 0xDF ? byte + 0x20 : byte;
}

bool read_gzip(const std::string& path, std::string& out) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(got));
    }
    // gzread returns 0 at the end of the data and -1 on an error, so the last value tells a whole
    // read from a broken one.
    const bool ok = got == 0;
    gzclose(file);
    return ok;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Every run of Cyrillic letters that carries exactly one acute accent after a vowel, and
// every one of one syllable, whose stress is its vowel.
void collect_stressed_words(const std::string& utf8, StressedWords& words) {
    std::string word;
    int stressed = -1;
    int marks = 0;
    // Files the gathered word and clears the state for the next. A word of several vowels with no
    // mark, or any with two marks, is dropped, as its stress is not settled.
    auto finish = [&] {
        if (marks == 0 && vowel_count(word) == 1) {
            stressed = 0;
            marks = 1;
        }
        if (marks == 1 && stressed >= 0 && vowel_count(word) >= 1) {
            auto& places = words[word];
            auto place = places.begin();
            while (place != places.end() && place->vowel != stressed) {
                ++place;
            }
            if (place == places.end()) {
                places.push_back({stressed, 0});
                place = places.end() - 1;
            }
            ++place->count;
        }
        word.clear();
        stressed = -1;
        marks = 0;
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = decode_utf8(utf8, pos);
        if (is_cyrillic_letter(cp)) {
            word += static_cast<char>(lower(unicode_to_cp1251(cp)));
        } else if (cp == acute && !word.empty() && is_vowel(word.back())) {
            // The marked vowel is the last one gathered so far: in вода with the mark on its final
            // а, two vowels are counted and the index is 1.
            stressed = vowel_count(word) - 1;
            ++marks;
        } else {
            // An accent that does not follow a vowel also ends the word here.
            finish();
        }
    }
    // The text may end in a letter, with nothing after it to close the word.
    finish();
}

void read_forms(const std::string& utf8, std::unordered_set<std::string>& forms) {
    std::istringstream lines(utf8);
    std::string line;
    while (std::getline(lines, line)) {
        std::string form = utf8_to_cp1251(line);
        for (char& c : form) {
            c = static_cast<char>(lower(static_cast<unsigned char>(c)));
        }
        forms.insert(std::move(form));
    }
}

}  // namespace

bool is_vowel(char byte) {
    switch (static_cast<unsigned char>(byte)) {
        case 0xE0:
        case 0xE5:
        case 0xE8:
        case 0xEE:
        case 0xF3:
        case 0xFA:
        case 0xFE:
        case 0xFF:
            return true;
        default:
            return false;
    }
}

int vowel_count(const std::string& word) {
    int count = 0;
    for (char c : word) {
        count += is_vowel(c) ? 1 : 0;
    }
    return count;
}

bool stress_sources_present(const StressSources& sources) {
    for (const std::string* path : {&sources.dictionary, &sources.word_forms}) {
        if (!std::filesystem::is_regular_file(*path)) {
            return false;
        }
    }
    return true;
}

bool read_stress_sources(const StressSources& sources, StressData& data, std::string& error) {
    std::string text;
    if (!read_gzip(sources.dictionary, text)) {
        error = "cannot read " + sources.dictionary + " (install dict-freedict-eng-bul)";
        return false;
    }
    collect_stressed_words(text, data.stressed);
    if (!read_file(sources.word_forms, text)) {
        error = "cannot read " + sources.word_forms + " (install wbulgarian)";
        return false;
    }
    read_forms(text, data.forms);
    return true;
}

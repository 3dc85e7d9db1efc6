#include "frontend/intonation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/voice_path.h"
#include "frontend/keyed_list_file.h"
#include "frontend/text_buffer.h"
#include "frontend/unit_table.h"

namespace {

void read_contour(const WordList& words, int level_count, Contour& contour) {
    contour.count = std::min(words.count, contour_capacity);
    for (int k = 0; k < contour.count; ++k) {
        const int level = list_number(words, k, 0);
        contour.levels[k] = static_cast<std::int8_t>(std::clamp(level, 0, level_count - 1));
    }
}

void read_variant(const WordList& words, Intonation& table, bool carried) {
    if (table.variant_count >= large_pitch_variant_capacity ||
        words.count != 1 + table.level_count) {
        return;
    }
    PitchVariant& v = table.variants[table.variant_count++];
    v.carried = carried;
    v.base = static_cast<std::int16_t>(list_number(words, 0, -1));
    for (int level = 0; level < table.level_count; ++level) {
        v.by_level[level] = static_cast<std::int16_t>(list_number(words, 1 + level, v.base));
    }
}

bool ends_sentence(char c) {
    return c == '.' || c == '!' || c == '?' || c == '\x85';  // … too
}

bool ends_clause(char c) {
    return c == ',' || c == ';' || c == ':' || c == '\x96' || c == '\x97';  // – and —
}

// Sounds of one sentence that have variants, as positions in the token codes, and the
// commas among them, as the number of such sounds before each. The contours set the vowels;
// a carried sound takes the level of the vowel after it, or at the sentence's end the last.
class Sentence {
public:
    explicit Sentence(SpeechEngine& engine)
        : engine_(engine),
          table_(engine.text.intonation),
          accent_(engine.text.stress.loaded ? engine.text.stress.accent : 0),
          rows_(std::clamp(engine.sound.sound_rows, 0, large_sound_table_size)) {}

    void add_codes(int first, int count) {
        for (int k = first; k < first + count && k < token_capacity; ++k) {
            const int code = engine_.buffers.token_codes[k];
            if (code < 0 || code >= rows_ || table_.row_of_base[code] < 0) {
                continue;
            }
            const std::int16_t variant = table_.row_of_base[code];
            if (table_.variants[variant].carried) {
                if (carried_count_ < token_capacity) {
                    carried_[carried_count_++] = {static_cast<std::int16_t>(k), variant,
                                                  static_cast<std::int16_t>(voiced_count_)};
                }
            } else if (voiced_count_ < token_capacity) {
                variants_[voiced_count_] = variant;
                levels_[voiced_count_] = -1;
                voiced_[voiced_count_++] = static_cast<std::int16_t>(k);
            }
        }
    }

    void add_comma() {
        if (comma_count_ < comma_capacity && voiced_count_ > 0) {
            commas_[comma_count_++] = voiced_count_;
        }
    }

    // A question word at the sentence's first letters makes it an asking question.
    void look_at_start(const char* text) {
        if (started_) {
            return;
        }
        while (*text == ' ') {
            ++text;
        }
        if (*text == '\0' || ends_sentence(*text)) {
            return;
        }
        started_ = true;
        const WordList& words = table_.question_words;
        for (int k = 0; k < words.count; ++k) {
            const std::size_t length = std::strlen(words.words[k]);
            asking_ = asking_ || (length > 0 && bytes_match(text, words.words[k], length));
        }
    }

    // Ends the sentence at the mark end; a clause mark holds the pitch up as a comma does.
    void finish(char end) {
        const Contour& last = end == '?'         ? (asking_ ? table_.asking : table_.question)
                              : ends_clause(end) ? table_.comma
                                                 : table_.statement;
        // A yes-no question's rise at its end is its accent; the body before it stays level.
        const bool accented_body = end != '?' || asking_;
        for (int i = 0; i < voiced_count_; ++i) {
            set_level(i, body_level(i), accented_body);
        }
        for (int c = 0; c < comma_count_; ++c) {
            apply_end(table_.comma, commas_[c], c > 0 ? commas_[c - 1] : 0);
        }
        // The ending stays after the last comma, whose rise it must not take back.
        apply_end(last, voiced_count_, comma_count_ > 0 ? commas_[comma_count_ - 1] : 0);
        carry_levels();
        voiced_count_ = 0;
        carried_count_ = 0;
        comma_count_ = 0;
        started_ = false;
        asking_ = false;
    }

private:
    int body_level(int i) const {
        const Contour& body = table_.body;
        if (body.count == 0) {
            return -1;
        }
        if (body.count == 1 || voiced_count_ < 2) {
            return body.levels[0];
        }
        const double x = static_cast<double>(i) / (voiced_count_ - 1) * (body.count - 1);
        const int below = std::min(static_cast<int>(x), body.count - 2);
        const double t = x - below;
        return static_cast<int>(
            std::lround(body.levels[below] * (1 - t) + body.levels[below + 1] * t));
    }

    // The contour over the last sounds before sound `end`, none before sound `first`.
    void apply_end(const Contour& contour, int end, int first) {
        for (int j = 0; j < contour.count; ++j) {
            const int i = end - contour.count + j;
            if (i >= first && i < voiced_count_) {
                set_level(i, contour.levels[j]);
            }
        }
    }

    // Across the body a stressed vowel rises by the voice's accent above the level of its
    // place; the ending keeps its own tune.
    void set_level(int i, int level, bool in_body = false) {
        if (level < 0 || level >= table_.level_count) {
            return;
        }
        if (in_body && engine_.buffers.token_stress[voiced_[i]] == stress_stressed) {
            level = std::clamp(level + accent_, 0, table_.level_count - 1);
        }
        levels_[i] = static_cast<std::int8_t>(level);
        set_code(voiced_[i], variants_[i], level);
    }

    void set_code(int position, int variant_row, int level) {
        const int variant = table_.variants[variant_row].by_level[level];
        if (variant >= 0 && variant < rows_) {
            engine_.buffers.token_codes[position] = static_cast<std::int16_t>(variant);
        }
    }

    void carry_levels() {
        for (int c = 0; c < carried_count_ && voiced_count_ > 0; ++c) {
            const CarriedSound& sound = carried_[c];
            const int level = levels_[std::min<int>(sound.next_vowel, voiced_count_ - 1)];
            if (level >= 0) {
                set_code(sound.position, sound.variant, level);
            }
        }
    }

    struct CarriedSound {
        std::int16_t position;    // in the token codes
        std::int16_t variant;     // its variant row
        std::int16_t next_vowel;  // the vowels before it
    };

    static constexpr int comma_capacity = 256;
    SpeechEngine& engine_;
    const Intonation& table_;
    const int accent_;
    const int rows_;
    // Written before they are read, so left uninitialized: a sentence is made per utterance.
    std::int16_t voiced_[token_capacity];   // positions in the token codes
    std::int16_t variants_[token_capacity];  // the variant row of each
    std::int8_t levels_[token_capacity];    // the level each was given, or -1
    CarriedSound carried_[token_capacity];
    int carried_count_ = 0;
    int voiced_count_ = 0;
    int commas_[comma_capacity];
    int comma_count_ = 0;
    bool started_ = false;
    bool asking_ = false;
};

// The lookups of Intonation, from its variant rows; a row whose base lies outside the sound
// rows is left out.
void index_variants(Intonation& table) {
    std::fill(std::begin(table.row_of_base), std::end(table.row_of_base), -1);
    std::fill(std::begin(table.base_of), std::end(table.base_of), -1);
    std::fill(std::begin(table.level_of), std::end(table.level_of), -1);
    const auto inside = [](int code) { return code >= 0 && code < large_sound_table_size; };
    for (int v = table.variant_count - 1; v >= 0; --v) {
        const PitchVariant& variant = table.variants[v];
        if (!inside(variant.base)) {
            continue;
        }
        table.row_of_base[variant.base] = static_cast<std::int16_t>(v);
        for (int level = 0; level < table.level_count; ++level) {
            const int code = variant.by_level[level];
            if (inside(code)) {
                table.base_of[code] = variant.base;
                table.level_of[code] = static_cast<std::int8_t>(level);
            }
        }
    }
}

}  // namespace

bool load_intonation(SpeechEngine& engine, const char* path, std::string* refusal) {
    Intonation& table = engine.text.intonation;
    table = Intonation{};
    int rows_asked = 0;
    WordList contours[5];
    const char* keys[5] = {"body", "statement", "question", "comma", "asking"};
    const bool opened = read_keyed_lists(
        voice_path(engine.voice_folder, path).c_str(), [&](const char* key, const WordList& words) {
            if (std::strcmp(key, "levels") == 0) {
                table.level_count = std::clamp(list_number(words, 0, 0), 0, pitch_level_capacity);
            } else if (std::strcmp(key, "variant") == 0 || std::strcmp(key, "carried") == 0) {
                read_variant(words, table, key[0] == 'c');
            } else if (std::strcmp(key, "question_words") == 0) {
                table.question_words = words;
            } else if (std::strcmp(key, "variants") == 0) {
                rows_asked = list_number(words, 0, 0);
            }
            for (int k = 0; k < 5; ++k) {
                if (std::strcmp(key, keys[k]) == 0) {
                    contours[k] = words;
                }
            }
        });
    Contour* targets[5] = {&table.body, &table.statement, &table.question, &table.comma,
                           &table.asking};
    for (int k = 0; k < 5 && table.level_count > 0; ++k) {
        read_contour(contours[k], table.level_count, *targets[k]);
    }
    if (rows_asked > large_pitch_variant_capacity) {
        table = Intonation{};
        if (refusal != nullptr) {
            *refusal = std::string("the intonation file \"") +
                       voice_path(engine.voice_folder, path).c_str() + "\" asks for " +
                       std::to_string(rows_asked) + " pitched sounds; a voice may have at most " +
                       std::to_string(large_pitch_variant_capacity);
        }
        return opened;
    }
    table.variant_count =
        std::min(table.variant_count, std::max(rows_asked, pitch_variant_capacity));
    table.loaded = opened && table.level_count > 0;
    index_variants(table);
    return opened;
}

void apply_intonation(SpeechEngine& engine, const char* text, char following_mark) {
    Sentence sentence(engine);
    const int end = static_cast<int>(std::strlen(text));
    int token = 0;
    // The same walk as the tokenizer's, so each unit's codes are found where it put them.
    for (int pos = 0; pos <= end;) {
        const char c = text[pos];
        sentence.look_at_start(text + pos);
        // The full stop the front end adds at the end stands for the mark that follows, if any.
        const bool added_stop = pos == end - 1 && c == '.' && following_mark != '\0';
        if (ends_sentence(c)) {
            sentence.finish(added_stop ? following_mark : c);
        } else if (ends_clause(c)) {
            sentence.add_comma();
        }
        const int u = match_unit(engine, text, pos);
        if (u < 0) {
            pos += 1;
            continue;
        }
        const UnitEntry& unit = engine.text.units[u];
        sentence.add_codes(token, unit.code_count);
        token += unit.code_count;
        pos += unit.length;
    }
    sentence.finish('.');
}

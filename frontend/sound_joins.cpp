#include "frontend/sound_joins.h"

#include <algorithm>
#include <cstring>

#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "frontend/keyed_list_file.h"

namespace {

bool join_order(const Join& a, const Join& b) {
    return a.before != b.before ? a.before < b.before : a.after < b.after;
}

// Every sound's base sound and pitch level, and each base sound's variant row, from the
// intonation's lookups; without intonation every sound is its own base at no level.
class PitchIndex {
public:
    explicit PitchIndex(const SpeechEngine& engine)
        : table_(engine.text.intonation.loaded ? &engine.text.intonation : nullptr) {}

    static bool inside(int code) { return code >= 0 && code < large_sound_table_size; }
    int base(int code) const {
        return table_ != nullptr && inside(code) && table_->base_of[code] >= 0
                   ? table_->base_of[code]
                   : code;
    }
    bool pitched(int code) const { return level(code) >= 0; }

    // Sound `base` at the level of sound `like`.
    int at_level_of(int base, int like) const {
        if (table_ == nullptr || !inside(base) || table_->row_of_base[base] < 0 ||
            level(like) < 0) {
            return base;
        }
        return table_->variants[table_->row_of_base[base]].by_level[level(like)];
    }

private:
    int level(int code) const {
        return table_ != nullptr && inside(code) ? table_->level_of[code] : -1;
    }

    const Intonation* table_;
};

// The sound between codes a and b, or -1.
int between(const Joins& joins, const PitchIndex& pitch, int a, int b) {
    const Join key{static_cast<std::int16_t>(pitch.base(a)),
                   static_cast<std::int16_t>(pitch.base(b)), -1};
    const Join* end = joins.rows + joins.count;
    const Join* found = std::lower_bound(joins.rows, end, key, join_order);
    if (found == end || found->before != key.before || found->after != key.after) {
        return -1;
    }
    // At the pitch of the sound before, or after a consonant of none at that of the vowel.
    return pitch.at_level_of(found->between, pitch.pitched(a) ? a : b);
}

}  // namespace

bool load_joins(SpeechEngine& engine, const char* path) {
    TokenText inventory;
    const bool opened = read_token_text(voice_path(engine.voice_folder, path).c_str(),
                                        voice_table_size_limit, inventory);
    read_joins(engine, inventory);
    return opened;
}

void read_joins(SpeechEngine& engine, TokenText& inventory) {
    Joins& joins = engine.text.joins;
    joins.count = 0;
    const int rows = engine.sound.sound_rows;
    const auto code = [rows](const WordList& words, int k) {
        const int value = list_number(words, k, -1);
        return value >= 0 && value < rows ? value : -1;
    };
    const auto take = [&](const char* key, const WordList& words) {
        if (std::strcmp(key, "join") != 0 || words.count != 3 || joins.count == join_capacity) {
            return;
        }
        const Join join{static_cast<std::int16_t>(code(words, 0)),
                        static_cast<std::int16_t>(code(words, 1)),
                        static_cast<std::int16_t>(code(words, 2))};
        if (join.before >= 0 && join.after >= 0 && join.between >= 0) {
            joins.rows[joins.count++] = join;
        }
    };
    read_keyed_lists(inventory, take);
    // Of two rows for the same pair the first listed holds.
    std::stable_sort(joins.rows, joins.rows + joins.count, join_order);
}

bool apply_joins(SpeechEngine& engine) {
    const Joins& joins = engine.text.joins;
    std::int16_t* codes = engine.buffers.token_codes;
    int count = 0;
    while (count < token_capacity && codes[count] >= 0) {
        ++count;
    }
    if (joins.count == 0 || count == token_capacity) {
        return true;
    }
    const PitchIndex pitch(engine);
    std::int16_t after[token_capacity];  // the join after each code, or -1
    int added = 0;
    for (int k = 0; k < count; ++k) {
        after[k] = static_cast<std::int16_t>(
            k + 1 < count ? between(joins, pitch, codes[k], codes[k + 1]) : -1);
        added += after[k] >= 0;
    }
    if (count + added > token_capacity - 1) {
        return false;
    }
    // From the end, so that every code moves once and none is overwritten before it moves. The
    // stress marks move with their codes; a join's sound is marked as the vowel beside it.
    std::uint8_t* marks = engine.buffers.token_stress;
    codes[count + added] = -1;
    marks[count + added] = stress_none;
    for (int k = count - 1; k >= 0; --k) {
        const int join = after[k];
        if (join >= 0) {
            codes[k + added] = static_cast<std::int16_t>(join);
            marks[k + added] = marks[k] != stress_none || k + 1 >= count ? marks[k] : marks[k + 1];
            --added;
        }
        codes[k + added] = codes[k];
        marks[k + added] = marks[k];
    }
    return true;
}

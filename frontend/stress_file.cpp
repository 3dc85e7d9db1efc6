#include "frontend/stress_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"

namespace {

// The file's tokens, read from its bytes in memory: the lexicon is large, and a voice loads
// once for every engine.
class StressReader {
public:
    StressReader(std::string_view bytes, int sound_rows) : bytes_(bytes), sound_rows_(sound_rows) {}

    bool ok() const { return ok_; }
    // Rows of at least row_bytes each that the rest of the file can hold: room to reserve.
    std::size_t rows_left(std::int32_t count, std::size_t row_bytes) const {
        return std::min(static_cast<std::size_t>(count), (bytes_.size() - at_) / row_bytes);
    }
    int sound_rows() const { return sound_rows_; }

    // A key, or false at the end of the file.
    bool key(std::string_view& out) {
        out = next();
        return ok_ && !out.empty();
    }

    std::int32_t count(std::int32_t capacity) {
        std::int32_t value = 0;
        ok_ = ok_ && integer(value) && value >= 0 && value <= capacity;
        return ok_ ? value : 0;
    }

    std::int32_t number(std::int32_t low, std::int32_t high) {
        std::int32_t value = 0;
        ok_ = ok_ && integer(value);
        return std::clamp(value, low, high);
    }

    float factor() {
        float value = 1.0f;
        const std::string token(next());
        ok_ = ok_ && !token.empty() && parse_float_token(token.c_str(), value);
        return std::isfinite(value) ? std::clamp(value, 0.0f, 4.0f) : 1.0f;
    }

    // The same as a place among the bytes.
    bool word(StressText& out) {
        std::string_view view;
        const bool fits = word(view);
        out.at = view.empty() ? 0 : static_cast<std::uint32_t>(view.data() - bytes_.data());
        out.length = static_cast<std::uint8_t>(view.size());
        return fits;
    }

    // A word that fits its field; "-" is the empty word. False, with the word left out,
    // when it is longer.
    bool word(std::string_view& out) {
        const std::string_view token = next();
        ok_ = ok_ && !token.empty();
        if (!ok_ || token.size() >= static_cast<std::size_t>(stress_word_size)) {
            return false;
        }
        out = token == "-" ? std::string_view() : token;
        return true;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    static bool is_space(char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
    }

    // Through local pointers: the reader's own members would be stored back at every byte.
    std::string_view next() {
        const char* at = bytes_.data() + at_;
        const char* const end = bytes_.data() + bytes_.size();
        while (at != end && is_space(*at)) {
            ++at;
        }
        const char* const start = at;
        at = token_space(at, end);
        at_ = static_cast<std::size_t>(at - bytes_.data());
        return {start, static_cast<std::size_t>(at - start)};
    }

    // As parse_int_token reads it, without a copy of the token: the lexicon holds tens of
    // thousands of numbers.
    bool integer(std::int32_t& value) {
        std::string_view token = next();
        const bool plus = !token.empty() && token[0] == '+';
        if (plus) {
            token.remove_prefix(1);
        }
        if (token.empty() || (plus && token[0] == '-')) {
            return false;
        }
        // Most are a few digits, which no int32 overflows under ten.
        if (token.size() < 10) {
            std::int32_t digits = 0;
            std::size_t k = 0;
            for (; k < token.size() && is_digit(token[k]); ++k) {
                digits = digits * 10 + (token[k] - '0');
            }
            if (k == token.size()) {
                value = digits;
                return true;
            }
        }
        const char* end = token.data() + token.size();
        const auto [stop, error] = std::from_chars(token.data(), end, value);
        return error == std::errc() && stop == end;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    int sound_rows_;  // of the voice's sound table, which a sound code lies in
    bool ok_ = true;
};

std::int16_t sound_code(StressReader& in) {
    return static_cast<std::int16_t>(in.number(-1, in.sound_rows() - 1));
}

void read_sounds(StressReader& in, Stress& stress) {
    const std::int32_t n = in.count(stress_sound_capacity);
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        stress.vowel_sounds[stress.vowel_sound_count++] = sound_code(in);
    }
}

// N pairs of sound codes, into first and second; count says how many were read.
void read_code_pairs(StressReader& in, std::int32_t capacity, std::int16_t* first,
                     std::int16_t* second, std::int32_t& count) {
    const std::int32_t n = in.count(capacity);
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        first[k] = sound_code(in);
        second[k] = sound_code(in);
        count = k + 1;
    }
}

void read_words(StressReader& in, std::vector<std::string_view>& words) {
    const std::int32_t n = in.count(stress_list_capacity);
    words.reserve(words.size() + in.rows_left(n, 2));
    std::string_view word;
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        if (in.word(word)) {
            words.push_back(word);
        }
    }
}

void read_endings(StressReader& in, std::int32_t n, std::vector<StressEnding>& endings) {
    StressEnding ending;
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        const bool fits = in.word(ending.text);
        ending.place = static_cast<std::int8_t>(in.number(0, stress_place_limit));
        if (fits && in.ok()) {
            endings.push_back(ending);
        }
    }
}

// Where each pattern's endings lie among the lexicon's pattern endings, while they are read.
using PatternRanges = std::vector<std::pair<std::size_t, std::size_t>>;

void read_patterns(StressReader& in, StressLexicon& lexicon, PatternRanges& patterns) {
    const std::int32_t n = in.count(stress_pattern_capacity);
    std::vector<StressEnding>& all = lexicon.pattern_endings;
    all.reserve(all.size() + in.rows_left(stress_list_capacity, 4));
    const std::size_t first = all.size();
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        const std::size_t start = all.size();
        read_endings(in, in.count(stress_list_capacity), all);
        patterns.emplace_back(start, all.size() - start);
        if (all.size() - first > static_cast<std::size_t>(stress_list_capacity)) {
            all.resize(start);
            patterns.back().second = 0;
            return;
        }
    }
}

void read_stems(StressReader& in, StressLexicon& lexicon, const PatternRanges& patterns) {
    const std::int32_t n = in.count(stress_list_capacity);
    lexicon.stems.reserve(lexicon.stems.size() + in.rows_left(n, 4));
    StressStem stem;
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        const bool fits = in.word(stem.text);
        stem.pattern = in.number(-1, stress_pattern_capacity);
        if (fits && in.ok() && stem.pattern >= 0 &&
            stem.pattern < static_cast<std::int32_t>(patterns.size())) {
            lexicon.stems.push_back(stem);
        }
    }
}

bool read_value(StressReader& in, std::string_view key, Stress& stress, StressLexicon& lexicon,
                PatternRanges& patterns) {
    const auto is = [key](std::string_view name) { return key == name; };
    if (is("stressed_length")) {
        stress.stressed_length = in.factor();
    } else if (is("unstressed_length")) {
        stress.unstressed_length = in.factor();
    } else if (is("stressed_gain")) {
        stress.stressed_gain = in.factor();
    } else if (is("unstressed_gain")) {
        stress.unstressed_gain = in.factor();
    } else if (is("accent")) {
        stress.accent = in.number(-pitch_level_capacity, pitch_level_capacity);
    } else if (is("vowels")) {
        std::string_view letters;
        if (in.word(letters)) {
            std::strncpy(stress.vowels, std::string(letters).c_str(), sizeof stress.vowels - 1);
        }
    } else if (is("vowel_sounds")) {
        read_sounds(in, stress);
    } else if (is("reduce")) {
        read_code_pairs(in, stress_reduce_capacity, stress.reduce_from, stress.reduce_to,
                        stress.reduce_count);
    } else if (is("reduce_share")) {
        stress.reduce_share = std::min(in.factor(), 1.0f);
    } else if (is("reduced_from")) {
        read_code_pairs(in, stress_reduced_sound_capacity, stress.reduced_sounds,
                        stress.reduced_origins, stress.reduced_sound_count);
    } else if (is("unstressed")) {
        read_words(in, lexicon.unstressed);
    } else if (is("patterns")) {
        read_patterns(in, lexicon, patterns);
    } else if (is("words")) {
        read_stems(in, lexicon, patterns);
    } else if (is("model")) {
        const std::int32_t n = in.count(stress_list_capacity);
        lexicon.model.reserve(lexicon.model.size() + in.rows_left(n, 4));
        read_endings(in, n, lexicon.model);
    } else {
        return false;
    }
    return in.ok();
}

// Rows in the order of their texts' bytes.
struct ByText {
    const StressLexicon& lexicon;
    template <typename Row>
    bool operator()(const Row& a, const Row& b) const {
        return lexicon.text(a.text) < lexicon.text(b.text);
    }
};

template <typename Rows, typename Less>
void sort_rows(Rows& rows, Less less) {
    if (!std::is_sorted(rows.begin(), rows.end(), less)) {
        std::stable_sort(rows.begin(), rows.end(), less);
    }
}

// The lookups search by bytes; a file that is not sorted is sorted here. The patterns are
// made views of their endings once these no longer move.
void sort_tables(StressLexicon& lexicon, const PatternRanges& patterns) {
    sort_rows(lexicon.unstressed, std::less<std::string_view>());
    lexicon.patterns.reserve(patterns.size());
    for (const auto& [start, count] : patterns) {
        const std::span<StressEnding> endings(lexicon.pattern_endings.data() + start, count);
        sort_rows(endings, ByText{lexicon});
        lexicon.patterns.push_back(endings);
    }
    sort_rows(lexicon.stems, ByText{lexicon});
    sort_rows(lexicon.model, ByText{lexicon});
}

}  // namespace

bool load_stress(SpeechEngine& engine, const char* path) {
    return read_stress(voice_path(engine.voice_folder, path).c_str(), engine.sound.sound_rows,
                       engine.text.stress);
}

bool read_stress(const char* path, int sound_rows, Stress& stress) {
    stress = Stress{};
    // Made in place: its texts will point into its own bytes.
    auto lexicon = std::make_shared<StressLexicon>();
    TokenText file;
    if (!read_token_text(path, voice_table_size_limit, file)) {
        return false;
    }
    lexicon->bytes = std::move(file.bytes);
    StressReader in(lexicon->bytes, sound_rows);
    PatternRanges patterns;
    std::string_view key;
    while (in.key(key) && read_value(in, key, stress, *lexicon, patterns)) {
    }
    sort_tables(*lexicon, patterns);
    stress.lexicon = std::move(lexicon);
    stress.loaded = true;
    return true;
}

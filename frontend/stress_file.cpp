#include "frontend/stress_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"

namespace {

class StressReader {
public:
    StressReader(std::FILE* file, int sound_rows) : file_(file), sound_rows_(sound_rows) {}

    bool ok() const { return ok_; }
    int sound_rows() const { return sound_rows_; }

    // A key, or false at the end of the file.
    bool key(char* field, std::size_t size) { return ok_ && read_token(file_, field, size) > 0; }

    std::int32_t count(std::int32_t capacity) {
        std::int32_t value = 0;
        ok_ = ok_ && read_int_token(file_, value) && value >= 0 && value <= capacity;
        return ok_ ? value : 0;
    }

    std::int32_t number(std::int32_t low, std::int32_t high) {
        std::int32_t value = 0;
        ok_ = ok_ && read_int_token(file_, value);
        return std::clamp(value, low, high);
    }

    float factor() {
        float value = 1.0f;
        ok_ = ok_ && read_float_token(file_, value);
        return std::isfinite(value) ? std::clamp(value, 0.0f, 4.0f) : 1.0f;
    }

    // A word that fits its field; "-" is the empty word. False, with the word left out,
    // when it is longer.
    bool word(std::string& out) {
        char buffer[stress_word_size];
        const std::size_t length = ok_ ? read_token(file_, buffer, sizeof buffer) : 0;
        ok_ = ok_ && length > 0;
        if (!ok_ || length >= sizeof buffer) {
            return false;
        }
        out = std::strcmp(buffer, "-") == 0 ? "" : buffer;
        return true;
    }

private:
    std::FILE* file_;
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

void read_reduce(StressReader& in, Stress& stress) {
    const std::int32_t n = in.count(stress_reduce_capacity);
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        stress.reduce_from[k] = sound_code(in);
        stress.reduce_to[k] = sound_code(in);
        stress.reduce_count = k + 1;
    }
}

void read_words(StressReader& in, std::vector<std::string>& words) {
    const std::int32_t n = in.count(stress_list_capacity);
    std::string word;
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

void read_patterns(StressReader& in, Stress& stress) {
    const std::int32_t n = in.count(stress_pattern_capacity);
    std::size_t endings = 0;
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        stress.patterns.emplace_back();
        read_endings(in, in.count(stress_list_capacity), stress.patterns.back());
        endings += stress.patterns.back().size();
        if (endings > static_cast<std::size_t>(stress_list_capacity)) {
            stress.patterns.back().clear();
            return;
        }
    }
}

void read_stems(StressReader& in, Stress& stress) {
    const std::int32_t n = in.count(stress_list_capacity);
    StressStem stem;
    for (std::int32_t k = 0; k < n && in.ok(); ++k) {
        const bool fits = in.word(stem.text);
        stem.pattern = in.number(-1, stress_pattern_capacity);
        if (fits && in.ok() && stem.pattern >= 0 &&
            stem.pattern < static_cast<std::int32_t>(stress.patterns.size())) {
            stress.stems.push_back(stem);
        }
    }
}

bool read_value(StressReader& in, const char* key, Stress& stress) {
    const auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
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
        std::string letters;
        if (in.word(letters)) {
            std::strncpy(stress.vowels, letters.c_str(), sizeof stress.vowels - 1);
        }
    } else if (is("vowel_sounds")) {
        read_sounds(in, stress);
    } else if (is("reduce")) {
        read_reduce(in, stress);
    } else if (is("unstressed")) {
        read_words(in, stress.unstressed);
    } else if (is("patterns")) {
        read_patterns(in, stress);
    } else if (is("words")) {
        read_stems(in, stress);
    } else if (is("model")) {
        read_endings(in, in.count(stress_list_capacity), stress.model);
    } else {
        return false;
    }
    return in.ok();
}

bool by_text(const StressEnding& a, const StressEnding& b) {
    return a.text < b.text;
}

// The lookups search by bytes; a file that is not sorted is sorted here.
void sort_tables(Stress& stress) {
    std::stable_sort(stress.unstressed.begin(), stress.unstressed.end());
    for (std::vector<StressEnding>& pattern : stress.patterns) {
        std::stable_sort(pattern.begin(), pattern.end(), by_text);
    }
    std::stable_sort(stress.stems.begin(), stress.stems.end(),
                     [](const StressStem& a, const StressStem& b) { return a.text < b.text; });
    std::stable_sort(stress.model.begin(), stress.model.end(), by_text);
}

}  // namespace

bool load_stress(SpeechEngine& engine, const char* path) {
    Stress& stress = engine.text.stress;
    stress = Stress{};
    std::FILE* file =
        open_voice_file(voice_path(engine.voice_folder, path).c_str(), voice_table_size_limit);
    if (file == nullptr) {
        return false;
    }
    StressReader in(file, engine.sound.sound_rows);
    char key[32];
    while (in.key(key, sizeof key) && read_value(in, key, stress)) {
    }
    std::fclose(file);
    sort_tables(stress);
    stress.loaded = true;
    return true;
}

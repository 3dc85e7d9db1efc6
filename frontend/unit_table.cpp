#include "frontend/unit_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/token_reader.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "frontend/text_buffer.h"

namespace {

constexpr const char* end_of_table = "END";

std::int16_t to_code(std::int32_t value) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(value, lowest, highest));
}

struct UnitTableReader {
    TokenText& file;
    std::vector<UnitEntry> rows;  // as many as the table in force holds
    int count = 0;

    // Reads count codes, keeping the first min(count, room) in codes; false at a cut-off.
    bool read_codes(std::int32_t count_in_file, std::int16_t* codes, int room, int& kept) {
        kept = 0;
        for (std::int32_t i = 0; i < count_in_file; ++i) {
            std::int32_t value = 0;
            if (!read_int_token(file, value)) {
                return false;
            }
            if (kept < room) {
                codes[kept++] = to_code(value);
            }
        }
        return true;
    }

    bool read_space_unit() {
        UnitEntry& space = rows[0];
        space.text[0] = ' ';
        space.length = 1;
        count = 1;
        std::int32_t listed = 0;
        if (!read_int_token(file, listed)) {
            return false;
        }
        int kept = 0;
        bool complete = read_codes(listed, space.codes, 1, kept);
        space.code_count = static_cast<std::uint8_t>(kept);
        return complete;
    }

    // Reads one record; false at "END", at the end of the file or at a broken record.
    bool read_record() {
        char text[64];
        std::size_t length = read_token(file, text, sizeof text);
        if (length == 0 || std::strcmp(text, end_of_table) == 0) {
            return false;
        }
        std::int32_t listed = 0;
        if (!read_int_token(file, listed)) {
            return false;
        }
        UnitEntry row{};
        int kept = 0;
        if (!read_codes(listed, row.codes, unit_code_capacity, kept)) {
            return false;
        }
        if (length > static_cast<std::size_t>(unit_text_size) ||
            count == static_cast<int>(rows.size())) {
            return true;  // read, but it does not fit the table
        }
        std::memcpy(row.text, text, length);
        row.length = static_cast<std::uint8_t>(length);
        row.code_count = static_cast<std::uint8_t>(kept);
        rows[count++] = row;
        return true;
    }
};

// Longest first, in the order a selection sort gives, which voices have always been read
// with: for each place from the first, the first of the longest rows after it is swapped into
// it. Ties therefore do not always keep their order. With at most eight lengths the first
// longest row is the smallest place held by that length, so each length's places are kept in
// a min-heap, and the sort takes a few steps per row instead of a pass over the rest.
void order_longest_first(UnitEntry* rows, int count) {
    constexpr int lengths = unit_text_size + 1;
    std::vector<int> places[lengths];
    const auto length_of = [rows](int row) { return std::min<int>(rows[row].length, lengths - 1); };
    for (int row = 0; row < count; ++row) {
        places[length_of(row)].push_back(row);  // ascending: each is already a min-heap
    }
    const auto take_smallest = [](std::vector<int>& heap) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        heap.pop_back();
    };
    for (int a = 0; a < count; ++a) {
        int longest = lengths - 1;
        while (places[longest].empty()) {
            --longest;
        }
        const int best = places[longest].front();
        const int own = length_of(a);
        take_smallest(places[longest]);
        if (best != a) {
            take_smallest(places[own]);  // a is the smallest place left
            places[own].push_back(best);
            std::push_heap(places[own].begin(), places[own].end(), std::greater<>());
            std::swap(rows[a], rows[best]);
        }
    }
}

bool unit_matches(const UnitEntry& unit, const char* text) {
    return bytes_match(text, unit.text, std::min<std::size_t>(unit.length, unit_text_size));
}

}  // namespace

bool load_unit_table(SpeechEngine& engine, const char* path) {
    TokenText file;
    if (!read_token_text(voice_path(engine.voice_folder, path).c_str(), voice_table_size_limit,
                         file)) {
        engine.text.units_count = 0;
        index_units(engine);
        return false;
    }
    UnitTableReader reader{file, std::vector<UnitEntry>(static_cast<std::size_t>(
                                     std::clamp(engine.text.unit_limit, 1, large_unit_capacity)))};
    if (reader.read_space_unit()) {
        while (reader.read_record()) {
        }
    }
    order_longest_first(reader.rows.data(), reader.count);
    std::copy_n(reader.rows.begin(), reader.count, engine.text.units);
    engine.text.units_count = reader.count;
    index_units(engine);
    return true;
}

int match_unit_by_scan(const SpeechEngine& engine, const char* text, int pos) {
    int count = std::min(engine.text.units_count, large_unit_capacity);
    for (int u = 0; u < count; ++u) {
        if (unit_matches(engine.text.units[u], text + pos)) {
            return u;
        }
    }
    return -1;
}

namespace {

bool can_match(const UnitEntry& unit) {
    if (unit.length == 0 || unit.length > unit_text_size) {
        return false;
    }
    for (int k = 0; k < unit.length; ++k) {
        if (unit.text[k] == '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace

void index_units(SpeechEngine& engine) {
    UnitIndex& index = engine.text.unit_index;
    const int count = std::clamp(engine.text.units_count, 0, large_unit_capacity);
    int per_byte[256] = {};
    bool usable[large_unit_capacity];
    for (int u = 0; u < count; ++u) {
        usable[u] = can_match(engine.text.units[u]);
        per_byte[static_cast<unsigned char>(engine.text.units[u].text[0])] += usable[u];
    }
    index.bucket_start[0] = 0;
    for (int b = 0; b < 256; ++b) {
        index.bucket_start[b + 1] = static_cast<std::int16_t>(index.bucket_start[b] + per_byte[b]);
    }
    int next[256];
    std::copy_n(index.bucket_start, 256, next);
    for (int u = 0; u < count; ++u) {
        const UnitEntry& unit = engine.text.units[u];
        if (usable[u]) {
            UnitIndexEntry& entry = index.entries[next[static_cast<unsigned char>(unit.text[0])]++];
            entry.row = static_cast<std::int16_t>(u);
            entry.length = unit.length;
            std::memcpy(entry.text, unit.text, unit_text_size);
        }
    }
}

int match_unit(const SpeechEngine& engine, const char* text, int pos) {
    const UnitIndex& index = engine.text.unit_index;
    const char* at = text + pos;
    const unsigned char first = static_cast<unsigned char>(at[0]);
    const UnitIndexEntry* entry = index.entries + index.bucket_start[first];
    const UnitIndexEntry* end = index.entries + index.bucket_start[first + 1];
    // Every entry here begins with at[0], which is not the terminator, so at[1] exists.
    for (; entry != end; ++entry) {
        if (entry->length == 1) {
            return entry->row;
        }
        if (at[1] == entry->text[1] && bytes_match(at + 2, entry->text + 2, entry->length - 2)) {
            return entry->row;
        }
    }
    return -1;
}

/*
 * Keeps a byte string and three sorted position lists in step with the UTF-16 text of the edit
 * widget. Loading goes through fill, which builds everything anew; an edit goes through replace,
 * which changes the same stretch of the bytes and of each list. Position conversion and UTF-8
 * output only read this state, and they are right only while the lists stay ascending and agree
 * with the bytes. A change to one of the four therefore has to be matched in the others.
 */
#include "platform/qt/edit_text_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/utf8.h"

namespace {

constexpr char16_t paragraph_separator = u'\u2029';

bool is_break(char16_t unit) {
    return unit == paragraph_separator || unit == u'\n';
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A character and its Windows-1251 byte, -1 when Windows-1251 lacks it.
struct Decoded {
    char32_t code_point;
    int byte;
};

// The conversion answers '?' for a character it lacks, so '?' counts as stored only when the
// character really is a question mark. U+0000 is treated as foreign, which keeps a zero byte, the
// end mark in fill, out of the image.
int cp1251_byte_of(char32_t code_point) {
    unsigned char byte = unicode_to_cp1251(code_point);
    bool stored = code_point != 0 && (byte != placeholder_byte || code_point == U'?');
    return stored ? byte : -1;
}

// Moves at on by one byte. The byte is returned as it came, never as -1, so text loaded this way
// has no foreign characters.
Decoded decode_cp1251(std::string_view bytes, std::size_t& at) {
    static const std::array<char16_t, 256> unicode = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            table[byte] = cp1251_to_unicode(static_cast<unsigned char>(byte));
        }
        return table;
    }();
    auto byte = static_cast<unsigned char>(bytes[at++]);
    return {unicode[byte], byte};
}

Decoded decode_utf8_character(std::string_view bytes, std::size_t& at) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
        auto byte = static_cast<unsigned char>(bytes[at++]);
        return {byte, byte};
    }
    char32_t code_point = decode_utf8(bytes, at);
    return {code_point, cp1251_byte_of(code_point)};
}

// Each Windows-1251 byte's UTF-8 form, at most three bytes.
struct Utf8Form {
    char bytes[3];
    std::uint8_t length;
};

// Built once, on first use. The letter A takes one byte, a Cyrillic letter two and the euro sign
// three.
const std::array<Utf8Form, 256>& utf8_forms() {
    static const std::array<Utf8Form, 256> forms = [] {
        std::array<Utf8Form, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            std::string form;
            append_utf8(form, cp1251_to_unicode(static_cast<unsigned char>(byte)));
            form.copy(table[byte].bytes, form.size());
            table[byte].length = static_cast<std::uint8_t>(form.size());
        }
        return table;
    }();
    return forms;
}

// Drops the entries of [from, to), moves those after by shift and puts `inserted` in place.
template <typename Entry, typename Position>
void splice(std::vector<Entry>& list, std::int32_t from, std::int32_t to, std::int32_t shift,
            const std::vector<Entry>& inserted, Position position) {
    auto less = [&](Entry& entry, std::int32_t at) { return position(entry) < at; };
    // Both bounds are lower bounds, so an entry exactly at `to` survives and is shifted. The shift
    // comes before the insertion because the inserted entries already hold their final positions.
    // With {2, 5, 9}, from 4, to 6, shift 1 and {4} inserted, 5 goes, 9 becomes 10 and the result
    // is {2, 4, 10}.
    auto first = std::lower_bound(list.begin(), list.end(), from, less);
    auto last = std::lower_bound(first, list.end(), to, less);
    for (auto it = last; it != list.end(); ++it) {
        position(*it) += shift;
    }
    auto at = list.erase(first, last);
    list.insert(at, inserted.begin(), inserted.end());
}

std::int32_t& plain_position(std::int32_t& position) {
    return position;
}

std::int32_t& foreign_position(EditTextImage::Foreign& foreign) {
    return foreign.position;
}

// Counts entries strictly below position; one that lies at position itself is not counted.
std::int32_t count_before(const std::vector<std::int32_t>& positions, std::int32_t position) {
    return static_cast<std::int32_t>(
        std::lower_bound(positions.begin(), positions.end(), position) - positions.begin());
}

}  // namespace

void EditTextImage::clear() {
    bytes_.clear();
    crlf_breaks_.clear();
    surrogate_pairs_.clear();
    foreign_.clear();
    typed_crlf_ = true;
}

// Walks the input once, appending to the image and to the widget's text together. `out` is the
// widget position that goes into the lists, which makes them ascending without a sort. decode must
// move `at` past the character it returns.
template <typename Decode>
std::u16string EditTextImage::fill(std::string_view bytes, Decode decode) {
    bytes = bytes.substr(0, bytes.find('\0'));
    clear();
    bytes_.reserve(bytes.size());
    bool first_break = true;

    // Every unit takes at least one byte of the input (a surrogate pair four).
    std::u16string text(bytes.size(), u'\0');
    std::size_t out = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        char byte = bytes[at];
        if (byte == '\r' || byte == '\n') {
            // "a\r\nb" keeps its four bytes, gives the widget "a\nb" and records a break at 1. A
            // lone CR or LF is one byte for one unit and needs no entry.
            bool crlf = byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
            if (crlf) {
                crlf_breaks_.push_back(static_cast<std::int32_t>(out));
                bytes_ += '\r';
                ++at;
            }
            bytes_ += bytes[at++];
            // The first line end of the text sets the style for breaks typed later; a text without
            // one keeps the CR LF set by clear.
            if (first_break) {
                typed_crlf_ = crlf;
                first_break = false;
            }
            text[out++] = u'\n';
            continue;
        }
        Decoded character = decode(bytes, at);
        if (character.byte >= 0) {
            bytes_ += static_cast<char>(character.byte);
            text[out++] = static_cast<char16_t>(character.code_point);
            continue;
        }
        bytes_ += placeholder_byte;
        foreign_.push_back({static_cast<std::int32_t>(out), character.code_point});
        // U+1F600 leaves an offset of 0xF600, which splits into 0x3D and 0x200 and gives the units
        // D83D and DE00. The position recorded is that of the first unit.
        if (character.code_point > 0xFFFF) {
            surrogate_pairs_.push_back(static_cast<std::int32_t>(out));
            char32_t offset = character.code_point - 0x10000;
            text[out++] = static_cast<char16_t>(0xD800 + (offset >> 10));
            text[out++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            text[out++] = static_cast<char16_t>(character.code_point);
        }
    }
    text.resize(out);
    return text;
}

std::u16string EditTextImage::set(std::string_view bytes) {
    return fill(bytes, decode_cp1251);
}

std::u16string EditTextImage::set_utf8(std::string_view utf8) {
    return fill(utf8, decode_utf8_character);
}

std::string EditTextImage::utf8() const {
    std::string out;
    utf8_pieces([&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

bool EditTextImage::utf8_pieces(const std::function<bool(std::string_view)>& take) const {
    const std::array<Utf8Form, 256>& forms = utf8_forms();
    // Room for a form written whole (four bytes) past the piece's last character.
    std::array<char, utf8_piece_size + 8> piece;
    std::size_t used = 0;
    // Hands the piece over once fewer than four bytes are left. After each call at least four are
    // free, so the next run is at least one byte long (4 / 3) and the loop moves on, and a foreign
    // character of up to four bytes fits too.
    auto flush_when_full = [&] {
        bool full = used > utf8_piece_size - 4;
        bool taken = !full || take(std::string_view(piece.data(), used));
        used = full ? 0 : used;
        return taken;
    };
    std::size_t at = 0;
    // Each round writes the stored bytes up to the next foreign character, then that character.
    // The last round has none and writes the tail.
    for (auto foreign = foreign_.begin();; ++foreign) {
        std::size_t end = foreign == foreign_.end()
                              ? bytes_.size()
                              : static_cast<std::size_t>(byte_from_char(foreign->position));
        while (at < end) {
            // As many bytes as surely fit, three bytes each at most, without a check for each.
            std::size_t run = std::min(end - at, (utf8_piece_size - used) / 3);
            for (std::size_t stop = at + run; at < stop; ++at) {
                const Utf8Form& form = forms[static_cast<unsigned char>(bytes_[at])];
                // Copies all four bytes of the record, a fixed size that is quick to copy, but
                // advances by the form's length only; the next form overwrites the surplus.
                std::memcpy(piece.data() + used, &form, sizeof form);
                used += form.length;
            }
            if (!flush_when_full()) {
                return false;
            }
        }
        if (foreign == foreign_.end()) {
            break;
        }
        std::string form;
        append_utf8(form, foreign->code_point);
        used += form.copy(piece.data() + used, form.size());
        // Steps over the placeholder that stands for this character in the image.
        ++at;
        if (!flush_when_full()) {
            return false;
        }
    }
    // An empty text gives true without a call to take.
    return used == 0 || take(std::string_view(piece.data(), used));
}

// In "a", CR LF, "b", U+1F600, "c" the break is at 1 and the pair at 3. The "c" at widget position
// 5 is byte 5 + 1 - 1 = 5, and both units of the pair, 3 and 4, give byte 4.
std::int32_t EditTextImage::byte_from_char(std::int32_t char_position) const {
    return char_position + count_before(crlf_breaks_, char_position) -
           count_before(surrogate_pairs_, char_position);
}

std::int32_t EditTextImage::char_from_byte(std::int32_t byte_position) const {
    // The last widget position whose byte lies at or before byte_position.
    std::int32_t low = 0;
    std::int32_t high = char_count();
    while (low < high) {
        // Rounded up, since low = mid would otherwise repeat forever once high is low + 1.
        std::int32_t mid = low + (high - low + 1) / 2;
        if (byte_from_char(mid) <= byte_position) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // Both units of a pair share one byte, so the search ends on the second; step back to the
    // first. In the example at byte_from_char, byte 4 finds position 4 and returns 3.
    if (low > 0 && std::binary_search(surrogate_pairs_.begin(), surrogate_pairs_.end(), low - 1)) {
        --low;
    }
    return low;
}

void EditTextImage::replace(std::int32_t char_position, std::int32_t removed,
                            std::u16string_view added) {
    // Both ends must be converted before the lists change, while they still describe the old text.
    std::int32_t byte_start = byte_from_char(char_position);
    std::int32_t byte_end = byte_from_char(char_position + removed);

    std::string new_bytes;
    new_bytes.reserve(added.size());
    std::vector<std::int32_t> new_breaks;
    std::vector<std::int32_t> new_pairs;
    std::vector<Foreign> new_foreign;
    for (std::size_t i = 0; i < added.size(); ++i) {
        auto position = char_position + static_cast<std::int32_t>(i);
        char32_t unit = added[i];
        if (is_break(added[i])) {
            if (typed_crlf_) {
                new_breaks.push_back(position);
                new_bytes += "\r\n";
            } else {
                new_bytes += '\n';
            }
            continue;
        }
        // Only a complete pair is joined; a surrogate without its partner goes on below as a
        // single unit.
        if (is_high_surrogate(unit) && i + 1 < added.size() && is_low_surrogate(added[i + 1])) {
            char32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (added[i + 1] - 0xDC00);
            new_pairs.push_back(position);
            new_foreign.push_back({position, code_point});
            new_bytes += placeholder_byte;
            ++i;
            continue;
        }
        int byte = cp1251_byte_of(unit);
        if (byte < 0) {
            new_foreign.push_back({position, unit});
            new_bytes += placeholder_byte;
        } else {
            new_bytes += static_cast<char>(byte);
        }
    }

    std::int32_t end = char_position + removed;
    // Replacing two units by five moves all later entries by three. Entries inside the removed
    // stretch are dropped by splice.
    auto shift = static_cast<std::int32_t>(added.size()) - removed;
    splice(crlf_breaks_, char_position, end, shift, new_breaks, plain_position);
    splice(surrogate_pairs_, char_position, end, shift, new_pairs, plain_position);
    splice(foreign_, char_position, end, shift, new_foreign, foreign_position);

    bytes_.replace(static_cast<std::size_t>(byte_start),
                   static_cast<std::size_t>(byte_end - byte_start), new_bytes);
    // An edit makes two seams, before and after the added text, and either can bring a CR and a LF
    // together. The first call keeps the number of bytes, so the second offset still holds.
    keep_lone_cr_apart(byte_start);
    keep_lone_cr_apart(byte_start + static_cast<std::int32_t>(new_bytes.size()));
}

// A lone CR that an edit has put right before a LF would read back as one CR LF line end
// instead of two; it becomes a LF, which keeps both line ends and every position. The LF it
// becomes may in turn follow another lone CR.
void EditTextImage::keep_lone_cr_apart(std::int32_t junction) {
    // Two lone CRs before a LF become three LFs, one step back at a time. No list changes, as a
    // lone CR and a LF both take one byte and one unit.
    while (junction > 0 && junction < byte_count() && bytes_[junction - 1] == '\r' &&
           bytes_[junction] == '\n') {
        bytes_[junction - 1] = '\n';
        --junction;
    }
}

void EditTextImage::blank_foreign(std::string& bytes, std::int32_t start) const {
    const std::int32_t first = char_from_byte(start);
    auto foreign = std::lower_bound(
        foreign_.begin(), foreign_.end(), first,
        [](const Foreign& f, std::int32_t position) { return f.position < position; });
    // `bytes` is a stretch of the image whose first byte is image position start, hence the
    // subtraction. Positions ascend, so the first one past the stretch ends the loop. A byte that
    // is no longer the placeholder is left as it is.
    for (; foreign != foreign_.end(); ++foreign) {
        const std::int64_t at =
            static_cast<std::int64_t>(byte_from_char(foreign->position)) - start;
        if (at >= static_cast<std::int64_t>(bytes.size())) {
            break;
        }
        if (at >= 0 && bytes[static_cast<std::size_t>(at)] == placeholder_byte) {
            bytes[static_cast<std::size_t>(at)] = speech_byte(foreign->code_point);
        }
    }
}

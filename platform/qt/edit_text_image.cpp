#include "platform/qt/edit_text_image.h"

#include <algorithm>
#include <array>

#include "platform/cp1251.h"

namespace {

constexpr char16_t paragraph_separator = u'\u2029';

bool is_break(char16_t unit) {
    return unit == paragraph_separator || unit == u'\n';
}

}  // namespace

std::u16string EditTextImage::set(std::string_view bytes) {
    static const std::array<char16_t, 256> unicode = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            table[byte] = cp1251_to_unicode(static_cast<unsigned char>(byte));
        }
        return table;
    }();

    bytes = bytes.substr(0, bytes.find('\0'));
    bytes_.assign(bytes);
    crlf_breaks_.clear();
    typed_crlf_ = true;
    bool first_break = true;

    std::u16string text(bytes.size(), u'\0');
    std::size_t out = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte != '\r' && byte != '\n') {
            text[out++] = unicode[byte];
            continue;
        }
        bool crlf = byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (crlf) {
            crlf_breaks_.push_back(static_cast<std::int32_t>(out));
            ++i;
        }
        if (first_break) {
            typed_crlf_ = crlf;
            first_break = false;
        }
        text[out++] = u'\n';
    }
    text.resize(out);
    return text;
}

std::int32_t EditTextImage::byte_from_char(std::int32_t char_position) const {
    auto before = std::lower_bound(crlf_breaks_.begin(), crlf_breaks_.end(), char_position);
    return char_position + static_cast<std::int32_t>(before - crlf_breaks_.begin());
}

std::int32_t EditTextImage::char_from_byte(std::int32_t byte_position) const {
    // Break k starts at byte crlf_breaks_[k] + k; count the breaks that end at or before it.
    std::int32_t low = 0;
    auto high = static_cast<std::int32_t>(crlf_breaks_.size());
    while (low < high) {
        std::int32_t mid = low + (high - low) / 2;
        if (crlf_breaks_[mid] + mid + 2 <= byte_position) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < static_cast<std::int32_t>(crlf_breaks_.size()) &&
        crlf_breaks_[low] + low + 1 == byte_position) {
        return crlf_breaks_[low];
    }
    return byte_position - low;
}

void EditTextImage::replace(std::int32_t char_position, std::int32_t removed,
                            std::u16string_view added) {
    std::int32_t byte_start = byte_from_char(char_position);
    std::int32_t byte_end = byte_from_char(char_position + removed);

    std::string new_bytes;
    new_bytes.reserve(added.size());
    std::vector<std::int32_t> new_breaks;
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (is_break(added[i])) {
            if (typed_crlf_) {
                new_breaks.push_back(char_position + static_cast<std::int32_t>(i));
                new_bytes += "\r\n";
            } else {
                new_bytes += '\n';
            }
        } else if (added[i] == 0) {
            new_bytes += '?';
        } else {
            new_bytes += static_cast<char>(unicode_to_cp1251(added[i]));
        }
    }

    auto first = std::lower_bound(crlf_breaks_.begin(), crlf_breaks_.end(), char_position);
    auto last = std::lower_bound(first, crlf_breaks_.end(), char_position + removed);
    auto shift = static_cast<std::int32_t>(added.size()) - removed;
    for (auto it = last; it != crlf_breaks_.end(); ++it) {
        *it += shift;
    }
    auto at = crlf_breaks_.erase(first, last);
    crlf_breaks_.insert(at, new_breaks.begin(), new_breaks.end());

    bytes_.replace(static_cast<std::size_t>(byte_start),
                   static_cast<std::size_t>(byte_end - byte_start), new_bytes);
    keep_lone_cr_apart(byte_start);
    keep_lone_cr_apart(byte_start + static_cast<std::int32_t>(new_bytes.size()));
}

// A lone CR that an edit has put right before a LF would read back as one CR LF line end
// instead of two; it becomes a LF, which keeps both line ends and every position. The LF it
// becomes may in turn follow another lone CR.
void EditTextImage::keep_lone_cr_apart(std::int32_t junction) {
    while (junction > 0 && junction < byte_count() && bytes_[junction - 1] == '\r' &&
           bytes_[junction] == '\n') {
        bytes_[junction - 1] = '\n';
        --junction;
    }
}

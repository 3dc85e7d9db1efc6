#include "documents/search.h"

#include <memory>

#include "platform/edit_control.h"

namespace {

// Index of the first byte from 1 on that equals first, or length when there is none.
std::int32_t skip_to_first_byte(const char* window, std::int32_t length, char first) {
    std::int32_t i = 1;
    while (i < length && window[i] != first) {
        ++i;
    }
    return i;
}

std::int32_t matching_bytes(const char* window, std::string_view pattern, std::int32_t length) {
    std::int32_t i = 1;
    while (i < length && window[i] == pattern[static_cast<std::size_t>(i)]) {
        ++i;
    }
    return i;
}

}  // namespace

std::optional<SearchHit> find_next(const EditControl& edit, std::string_view pattern,
                                   std::int32_t position) {
    const auto length = static_cast<std::int32_t>(pattern.size());
    const std::int64_t total = edit.text_length();
    if (total == 0) {
        return std::nullopt;
    }
    auto window = std::make_unique<char[]>(pattern.size() + 1);
    std::int64_t start = position;
    while (start + length <= total) {
        const auto from = static_cast<std::int32_t>(start);
        edit.text_range(from, from + length, window.get(), length + 1);
        if (length >= 1 && window[0] != pattern[0]) {
            start += skip_to_first_byte(window.get(), length, pattern[0]);
            continue;
        }
        if (length == 0 || matching_bytes(window.get(), pattern, length) == length) {
            return SearchHit{from, from + length};
        }
        // A candidate may begin inside the matched prefix (aab in aaab): move on by one and let
        // the first-byte scan skip ahead. The moved window's bytes but its last are already
        // here, so the scan runs over them; up to the next first byte, or a window further.
        start += skip_to_first_byte(window.get(), length, pattern[0]);
    }
    return std::nullopt;
}

#pragma once
// Plain forward search in the editor's text: bytes compared exactly, from a given position.

#include <cstdint>
#include <optional>
#include <string_view>

class EditControl;

struct SearchHit {
    std::int32_t start = 0;
    std::int32_t end = 0;  // one past the hit's last byte
};

// The first occurrence of pattern in edit's text at or after position, asking edit for one
// window of the pattern's length at a time; nothing when there is none. An empty pattern
// matches at position itself while position is inside the text.
std::optional<SearchHit> find_next(const EditControl& edit, std::string_view pattern,
                                   std::int32_t position);

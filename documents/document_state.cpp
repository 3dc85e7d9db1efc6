/*
 * Resets the document state and fills its fixed path buffer, either whole or not at all.
 */
#include "documents/document_state.h"

#include <cstring>

void reset_document_state(DocumentState& state) {
    state = DocumentState{};
    set_current_path(state, kPlaceholderPath);
}

bool is_placeholder_path(const char* path) {
    // Including the terminating zero keeps a longer path that starts with the same six letters
    // from matching.
    return std::strncmp(path, kPlaceholderPath.data(), kPlaceholderPath.size() + 1) == 0;
}

bool set_current_path(DocumentState& state, std::string_view path) {
    // A path of 254 bytes still fits, with its zero at index 254.
    if (path.size() > kMaxPathBytes || path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memcpy(state.current_path, path.data(), path.size());
    state.current_path[path.size()] = '\0';
    return true;
}

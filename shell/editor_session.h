#pragma once
// What the shell remembers for the memory file: where it lives, and the document it names.

#include <cstdint>
#include <string>

#include "documents/document_state.h"

struct EditorSession {
    std::string memory_file;
    const char* current_path() const { return document_state.current_path; }
    std::int32_t text_code() const { return document_state.text_code; }
};

inline EditorSession editor_session;

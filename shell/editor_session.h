#pragma once
// What the shell remembers for the memory file: where it lives, and the document it names.

#include <cstdint>
#include <string>

#include "platform/cp1251_literal.h"

struct EditorSession {
    std::string memory_file;
    std::int32_t code = 1251;
    const char* current_path() const { return "празен"_cp1251; }
    std::int32_t text_code() const { return code; }
};

inline EditorSession editor_session;

#pragma once
// The current document: where the editor's text came from and how it was read.

#include <cstdint>
#include <string_view>

#include "documents/file_io.h"

using TextCode = std::int32_t;
constexpr TextCode kTextCodeCp1251 = 1251;
constexpr TextCode kTextCodeMik = 128;
constexpr TextCode kTextCodeUtf8 = 65001;  // the memory file records it as any other code

// current_path holds at most this many bytes of text and its terminating zero.
constexpr std::size_t kMaxPathBytes = 254;

// "празен" in Windows-1251: the path of a run in which nothing was opened or saved.
inline constexpr std::string_view kPlaceholderPath = "\xEF\xF0\xE0\xE7\xE5\xED";

struct DocumentState {
    char current_path[kMaxPathBytes + 1] = "\xEF\xF0\xE0\xE7\xE5\xED";
    bool opened = false;
    TextCode text_code = 0;
    // The file goes on after a zero byte where the shown text stops: saving over it in place
    // would lose that rest, so Save asks first.
    bool shown_in_part = false;
    bool byte_order_mark = false;  // a UTF-8 document that began with one keeps it
    // The file as the text last read or wrote it, and the last outside change the user was
    // told of while the editor ran.
    FileIdentity on_disk;
    FileIdentity noticed;
};

void reset_document_state(DocumentState& state);
// Compares the first seven bytes: the placeholder's six letters and its terminating zero.
bool is_placeholder_path(const char* path);
// False, with the field untouched, when the path does not fit current_path.
bool set_current_path(DocumentState& state, std::string_view path);

#pragma once
// Reading a document file into the text the editor shows. A file whose bytes start with the
// UTF-8 byte-order mark, or are valid UTF-8 with at least one multi-byte sequence, reads as
// UTF-8; every other file reads as Windows-1251 (or as MIK when MIK is asked for).

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_state.h"

// The most characters a document may have: the edit control's limit, so that whatever the
// editor can hold and save it can open again. A Windows-1251 or MIK file holds one byte a
// character and is refused above it; a UTF-8 file may take up to four bytes a character and
// is refused when it holds more characters.
constexpr std::uint64_t kMaxDocumentBytes = 10'500'000;

enum class DocumentReadResult {
    no_file,     // nothing matches the path
    refused,     // too large, path too long, an empty or unreadable MIK file: nothing changes
    unreadable,  // a Windows-1251 file that exists but cannot be read
    read,
};

struct DocumentRead {
    DocumentReadResult result;
    // What the editor shows, up to the first zero byte: Windows-1251 bytes (converted from MIK
    // for a MIK file), or UTF-8 without its byte-order mark.
    std::string text;
    TextCode code = kTextCodeCp1251;  // how the text was read
    bool byte_order_mark = false;     // the UTF-8 file started with one
    bool cut_at_zero = false;         // the file goes on after a zero byte the text stops at
};

// path is a Windows-1251 byte string. MIK reads as MIK; any other code looks for UTF-8 first.
// With the UTF-8 code, valid UTF-8 stays UTF-8 even without a multi-byte sequence, so a UTF-8
// document that is plain ASCII for now reopens as UTF-8.
DocumentRead read_document_file(std::string_view path, TextCode code);

// How bytes read with the given code (not MIK) are taken: UTF-8 or Windows-1251.
TextCode detect_text_code(std::string_view bytes, TextCode code);

// The file-system name of a Windows-1251 path.
std::string system_path(std::string_view path);

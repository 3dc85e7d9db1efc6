#pragma once
// Reading a document file into the Windows-1251 text the editor shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_state.h"

// The edit control holds at most 10,499,999 bytes; larger files are refused before reading.
constexpr std::uint64_t kMaxDocumentBytes = 10'500'000;

enum class DocumentReadResult {
    no_file,     // nothing matches the path
    refused,     // too large, path too long, an empty or unreadable MIK file: nothing changes
    unreadable,  // a Windows-1251 file that exists but cannot be read
    read,
};

struct DocumentRead {
    DocumentReadResult result;
    std::string text;  // what the editor shows: the converted bytes up to the first zero byte
};

// path is a Windows-1251 byte string; any code other than MIK reads the bytes as they are.
DocumentRead read_document_file(std::string_view path, TextCode code);

// The file-system name of a Windows-1251 path.
std::string system_path(std::string_view path);

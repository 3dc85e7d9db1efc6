#pragma once
// Writing the editor's text to a document file.

#include <string_view>

#include "documents/document_state.h"

class EditControl;

// Writes the whole text in place of path (a Windows-1251 byte string): in UTF-8 for the UTF-8
// code, every character whole and the byte-order mark first when asked for; otherwise in
// Windows-1251, as the edit control holds it (a MIK document with CR LF line ends, as DOS
// keeps it). False, with the old file as it was, when any part of the text could not be
// written or the path is too long for a document path; errno then says why.
bool write_document_file(const EditControl& edit, std::string_view path, TextCode code,
                         bool byte_order_mark = false);

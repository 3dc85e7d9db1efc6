#pragma once
// "Отвори книга..." and `kivo BOOK`: a book or document (book_reading.h) opened as a new text
// that no file holds yet, titled by the book's name, so it can be read, edited, searched and
// spoken as any text; Save asks where to keep it, and the book's file is never written.

#include "documents/document_commands.h"

// True when the file at path (Windows-1251) is a book rather than a plain text.
bool is_book_file(const char* path);
// Reads the book at path (Windows-1251) into the editor; false after a box said why not. The
// text on screen stays when the book cannot be read or its unsaved changes are kept.
bool open_book_file(DocumentSession& session, const char* path);
// The open dialog over the book formats, then open_book_file.
void open_book_command(DocumentSession& session);

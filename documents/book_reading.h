#pragma once
// Books and documents read into the text the voice reads: EPUB, FB2 (also zipped), ODT, DOCX,
// HTML and PDF, told apart by their content. A damaged or hostile file is refused with a
// one-line reason, within bounded memory and time (book_archive.h, book_markup.h, book_text.h).
// The readers themselves are loaded when a book first comes (book_readers.h).

#include <string>

#include "documents/book_read.h"

// What the file holds, by its first bytes and, for an archive, its entries; none for anything
// else (a plain text).
BookFormat book_format(const std::string& path);

// The file as the format its content shows; a file of no book format is refused.
BookRead read_book(const std::string& path);
BookRead read_book_as(const std::string& path, BookFormat format);

// The format's name as a user knows it ("EPUB").
const char* book_format_name(BookFormat format);

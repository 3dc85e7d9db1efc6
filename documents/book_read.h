#pragma once
// What reading a book gives, shared by the programs (book_reading.h) and the readers'
// module (book_readers.h).

#include <string>

#include "documents/book_text.h"

// archive: a zip archive whose entries could not be looked into, the book readers being missing.
enum class BookFormat { none, epub, fb2, zipped_fb2, odt, docx, html, pdf, archive };

struct BookRead {
    bool read = false;
    std::string error;  // why not, one line, for a message after the file's name
    BookText book;
};

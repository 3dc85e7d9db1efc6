#pragma once
// The book readers, which bring libzip, libxml2 and Poppler with them, as the programs reach
// them: through their module (books.so, platform/program_module.h), so that a program opens
// those libraries only once a book comes. Tests and fuzzers call the readers directly.

#include <string>

#include "documents/book_read.h"

// What a zip archive holds: a book format, else none.
BookFormat archive_book_format(const std::string& path);
// The file read as the given format, refused with the reason when it cannot be.
BookRead read_book_with_readers(const std::string& path, BookFormat format);

// The module's table: its entry point returns one, and the name of the entry point changes
// whenever the table does.
struct BookReaders {
    BookFormat (*archive_format)(const std::string& path);
    BookRead (*read)(const std::string& path, BookFormat format);
};

inline constexpr char book_readers_module[] = "books.so";
inline constexpr char book_readers_entry[] = "kivo_book_readers_1";

// The entry point of books.so: the one symbol the module shows.

#include "documents/book_readers.h"
#include "platform/module_build.h"

KIVO_MODULE_ENTRY const void* kivo_book_readers_1() {
    static const BookReaders readers = {archive_book_format, read_book_with_readers};
    return &readers;
}

// The entry point of books.so: the one symbol the module shows. Nothing leaves the module as
// an exception: kivo-say carries a C++ runtime of its own, and an exception must not pass
// from one runtime into the other.

#include <exception>

#include "documents/book_readers.h"
#include "platform/module_build.h"

namespace {

BookFormat guarded_archive_format(const std::string& path) noexcept {
    try {
        return archive_book_format(path);
    } catch (const std::exception&) {
        return BookFormat::none;
    }
}

BookRead guarded_read(const std::string& path, BookFormat format) noexcept {
    try {
        return read_book_with_readers(path, format);
    } catch (const std::exception& failure) {
        BookRead refused;
        refused.error = std::string("it cannot be read (") + failure.what() + ")";
        return refused;
    }
}

}  // namespace

KIVO_MODULE_ENTRY const void* kivo_book_readers_1() {
    static const BookReaders readers = {guarded_archive_format, guarded_read};
    return &readers;
}

// One book reader, chosen at build time by KIVO_BOOK_FORMAT, on the input as a file of that
// format: it is read or refused with one line, and what it gives stays within the bounds.

#include <cstdlib>

#include "documents/book_readers.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputFile input = open_input_file(data, size);
    const BookRead read = read_book_with_readers(input.path, BookFormat::KIVO_BOOK_FORMAT);
    close_input_file(input);
    if (read.read != read.error.empty() || read.error.find('\n') != std::string::npos) {
        std::abort();
    }
    std::size_t bytes = 0;
    for (const BookChapter& chapter : read.book.chapters) {
        for (const std::string& paragraph : chapter.paragraphs) {
            if (paragraph.empty() || paragraph.front() == ' ' || paragraph.back() == ' ') {
                std::abort();
            }
            bytes += paragraph.size() + 1;
        }
    }
    if (bytes > max_book_text_bytes || read.book.chapters.size() > max_book_chapters) {
        std::abort();
    }
    return 0;
}

/*
 * Tells a file's format from its first bytes and hands it to the readers' module, which is loaded
 * on first need. PDF, FB2, HTML and plain text are recognised here without the module; a zip
 * archive needs it, because its entries decide the format. Reading needs the module for every
 * format, and a failed load comes back as the error of the BookRead.
 */
#include "documents/book_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "documents/book_readers.h"
#include "platform/program_module.h"

namespace {

constexpr std::size_t sniffed_bytes = 4096;

// A book is a regular file. Anything else (a FIFO, a device) is left alone: what this read
// took from it would be lost to the reader of its text, or the open would wait for a writer.
std::string first_bytes(const std::string& path) {
    // O_NONBLOCK lets the open of a FIFO return at once. The type is then checked on the open
    // descriptor, so the file checked is the very one that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0) {
        return {};
    }
    std::string bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(sniffed_bytes);
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        // Cut to what was really read, so the zero padding from resize is not searched; a failed
        // read (-1) gives an empty string.
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return bytes;
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // tolower is undefined for negative values, which plain char can give for bytes above
        // 0x7F.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

const BookReaders* book_readers(std::string& error) {
    // The load is tried once per process, and its outcome, failure included, serves every later
    // call. The error is set anew on each call and is empty after a success.
    static const ProgramModule module =
        load_program_module(book_readers_module, book_readers_entry);
    error =
        module.error.empty() ? std::string() : "the book readers cannot be loaded: " + module.error;
    return static_cast<const BookReaders*>(module.table);
}

}  // namespace

BookFormat book_format(const std::string& path) {
    const std::string bytes = first_bytes(path);
    if (bytes.rfind("PK\x03\x04", 0) == 0) {
        std::string error;
        const BookReaders* readers = book_readers(error);
        // Without the module the file is still known to be an archive, not a plain text; read_book
        // then reports why the module did not load.
        return readers != nullptr ? readers->archive_format(path) : BookFormat::archive;
    }
    // The signature may follow other leading bytes, but must start before offset 1024. When it is
    // absent find gives npos, which is far larger, so one comparison covers both cases.
    if (bytes.find("%PDF-") < 1024) {
        return BookFormat::pdf;
    }
    const std::string lower = lower_case(bytes);
    if (lower.find("<fictionbook") != std::string::npos) {
        return BookFormat::fb2;
    }
    // Skips a UTF-8 byte order mark and white space, since the first visible character must be
    // '<'. A plain text such as "Use <html> here" is therefore not taken for HTML.
    std::size_t start = lower.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    start = lower.find_first_not_of(" \t\r\n", start);
    if (start != std::string::npos && lower[start] == '<' &&
        (lower.find("<html") != std::string::npos ||
         lower.find("<!doctype html") != std::string::npos)) {
        return BookFormat::html;
    }
    return BookFormat::none;
}

BookRead read_book_as(const std::string& path, BookFormat format) {
    BookRead result;
    const BookReaders* readers = book_readers(result.error);
    if (readers == nullptr) {
        // Here read is still false and error already holds the reason for the failed load.
        return result;
    }
    return readers->read(path, format);
}

BookRead read_book(const std::string& path) {
    return read_book_as(path, book_format(path));
}

const char* book_format_name(BookFormat format) {
    switch (format) {
        case BookFormat::epub:
            return "EPUB";
        case BookFormat::fb2:
        case BookFormat::zipped_fb2:
            return "FB2";
        case BookFormat::odt:
            return "ODT";
        case BookFormat::docx:
            return "DOCX";
        case BookFormat::html:
            return "HTML";
        case BookFormat::pdf:
            return "PDF";
        case BookFormat::archive:
            return "ZIP";
        case BookFormat::none:
            // Leaves the switch for the name shared by plain text and any value outside the enum.
            break;
    }
    return "text";
}

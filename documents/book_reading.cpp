#include "documents/book_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "documents/book_formats.h"

namespace {

constexpr std::size_t sniffed_bytes = 4096;

// A book is a regular file. Anything else (a FIFO, a device) is left alone: what this read
// took from it would be lost to the reader of its text, or the open would wait for a writer.
std::string first_bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0) {
        return {};
    }
    std::string bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(sniffed_bytes);
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return bytes;
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

BookFormat archive_format(const std::string& path) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        return BookFormat::none;
    }
    if (archive_has_entry(archive, "mimetype")) {
        std::string type;
        if (read_archive_entry(archive, "mimetype", type, error)) {
            if (type.rfind("application/epub+zip", 0) == 0) {
                return BookFormat::epub;
            }
            if (type.rfind("application/vnd.oasis.opendocument.text", 0) == 0) {
                return BookFormat::odt;
            }
        }
    }
    if (archive_has_entry(archive, "META-INF/container.xml")) {
        return BookFormat::epub;
    }
    if (archive_has_entry(archive, "word/document.xml")) {
        return BookFormat::docx;
    }
    for (const std::string& name : archive_entry_names(archive)) {
        if (name.size() > 4 && lower_case(name.substr(name.size() - 4)) == ".fb2") {
            return BookFormat::zipped_fb2;
        }
    }
    return BookFormat::none;
}

}  // namespace

BookFormat book_format(const std::string& path) {
    const std::string bytes = first_bytes(path);
    if (bytes.rfind("PK\x03\x04", 0) == 0) {
        return archive_format(path);
    }
    if (bytes.find("%PDF-") < 1024) {
        return BookFormat::pdf;
    }
    const std::string lower = lower_case(bytes);
    if (lower.find("<fictionbook") != std::string::npos) {
        return BookFormat::fb2;
    }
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
    BookBuilder builder;
    switch (format) {
        case BookFormat::epub:
            read_epub(path, builder);
            break;
        case BookFormat::fb2:
            read_fb2(path, builder);
            break;
        case BookFormat::zipped_fb2:
            read_zipped_fb2(path, builder);
            break;
        case BookFormat::odt:
            read_odt(path, builder);
            break;
        case BookFormat::docx:
            read_docx(path, builder);
            break;
        case BookFormat::html:
            read_html(path, builder);
            break;
        case BookFormat::pdf:
            read_pdf(path, builder);
            break;
        case BookFormat::none:
            refuse_book(builder, "it is no book: EPUB, FB2, ODT, DOCX, HTML or PDF");
            break;
    }
    BookRead result;
    result.book = finish_book(builder);
    if (result.book.chapters.empty()) {
        refuse_book(builder, "it holds no text to read");
    }
    result.error = builder.error;
    result.read = result.error.empty();
    if (!result.read) {
        result.book = {};
    }
    return result;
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
        case BookFormat::none:
            break;
    }
    return "text";
}

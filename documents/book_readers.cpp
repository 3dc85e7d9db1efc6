/*
 * Recognises which book format a zip archive holds and runs the reader for a given format. The
 * readers return nothing: they fill a shared BookBuilder with text or a refusal, which is then
 * turned into a BookRead holding either a book or an error, never both.
 */
#include "documents/book_readers.h"

#include <strings.h>

#include "documents/book_formats.h"

BookFormat archive_book_format(const std::string& path) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        return BookFormat::none;
    }
    if (archive_has_entry(archive, "mimetype")) {
        std::string type;
        if (read_archive_entry(archive, "mimetype", type, error)) {
            // Only the start is compared, so a line break or anything else after the type does no
            // harm.
            if (type.rfind("application/epub+zip", 0) == 0) {
                return BookFormat::epub;
            }
            if (type.rfind("application/vnd.oasis.opendocument.text", 0) == 0) {
                return BookFormat::odt;
            }
        }
    }
    // Reached when the mimetype entry is missing, unreadable or unknown; the entries' names then
    // decide. ODT has no such second chance.
    if (archive_has_entry(archive, "META-INF/container.xml")) {
        return BookFormat::epub;
    }
    if (archive_has_entry(archive, "word/document.xml")) {
        return BookFormat::docx;
    }
    for (const std::string& name : archive_entry_names(archive)) {
        // The size check keeps the pointer inside the name and asks for something before the
        // extension: "a.fb2" passes, ".fb2" alone does not.
        if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".fb2") == 0) {
            return BookFormat::zipped_fb2;
        }
    }
    return BookFormat::none;
}

BookRead read_book_with_readers(const std::string& path, BookFormat format) {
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
        // An archive that could not be looked into has no reader to go to, so it is refused like a
        // file of no format.
        case BookFormat::archive:
        case BookFormat::none:
            refuse_book(builder, "it is no book: EPUB, FB2, ODT, DOCX, HTML or PDF");
            break;
    }
    BookRead result;
    // Finishing comes before the emptiness test, because it closes the last open paragraph, which
    // may be the book's only text.
    result.book = finish_book(builder);
    if (result.book.chapters.empty()) {
        // An earlier refusal keeps its own reason, since refuse_book stores just the first.
        refuse_book(builder, "it holds no text to read");
    }
    result.error = builder.error;
    result.read = result.error.empty();
    if (!result.read) {
        // A reader may have been refused halfway; the chapters gathered until then are dropped so
        // that no partial book gets out.
        result.book = {};
    }
    return result;
}

// The book readers on books written here: each format gives the same text, title and author,
// leaving out its footnotes, page numbers and scripts; a hostile file of each kind is refused
// with a one-line reason.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "documents/book_archive.h"
#include "documents/book_reading.h"
#include "tests/documents/book_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes small books to a temporary folder and reads them back through book_format and read_book,
// which go by the bytes of the file. Two tables drive most of it: one row per format must give the
// same shared text and title, and one row per malformed file must give a failed read with a known
// phrase in its error. The writers are callables that take the path, so lambdas and fixture
// functions fit the same loop. The last test leaves files aside and checks how links inside an
// archive become entry names.
struct FormatCase {
    const char* name;
    std::function<void(const std::string&)> write;
    BookFormat format;
    // False where an empty author is expected, as in the HTML row; the text, title and chapters
    // are compared in full either way.
    bool names_author;
};

const FormatCase format_cases[] = {
    {"EPUB", write_epub_fixture, BookFormat::epub, true},
    {"FB2", write_fb2_fixture, BookFormat::fb2, true},
    {"ODT", write_odt_fixture, BookFormat::odt, true},
    {"DOCX", write_docx_fixture, BookFormat::docx, true},
    {"HTML", write_html_fixture, BookFormat::html, false},
    {"PDF", write_pdf_fixture, BookFormat::pdf, true},
};

TEST(BookReading, EveryFormatGivesTheBooksTextInReadingOrder) {
    TempFolder folder;
    for (const FormatCase& format : format_cases) {
        SCOPED_TRACE(format.name);
        // The content tells the format, whatever the name says.
        const std::string path = folder.path(std::string(format.name) + ".bin");
        format.write(path);
        EXPECT_EQ(book_format(path), format.format);
        const BookRead read = read_book(path);
        // An ASSERT leaves the whole test, so the formats after a failing one are not tried; the
        // trace above names the one that failed.
        ASSERT_TRUE(read.read) << read.error;
        EXPECT_EQ(book_plain_text(read.book), fixture_book_text);
        EXPECT_EQ(read.book.title, fixture_title);
        EXPECT_EQ(read.book.author, format.names_author ? fixture_author : "");
        // Guards the index below: chapters[1] exists only when both chapters were found.
        ASSERT_EQ(read.book.chapters.size(), 2u);
        EXPECT_EQ(read.book.chapters[1].title, "Глава втора");
    }
}

TEST(BookReading, AZippedFb2ReadsAsItsFb2) {
    TempFolder folder;
    write_fb2_fixture(folder.path("book.fb2"));
    // The entry's name differs from the archive's, and read_file passes the FB2 bytes on
    // unchanged, so the text must match that of the plain file.
    write_zip(folder.path("book.fb2.zip"), {{"Под игото.fb2", read_file(folder.path("book.fb2"))}});
    EXPECT_EQ(book_format(folder.path("book.fb2.zip")), BookFormat::zipped_fb2);
    const BookRead read = read_book(folder.path("book.fb2.zip"));
    ASSERT_TRUE(read.read) << read.error;
    EXPECT_EQ(book_plain_text(read.book), fixture_book_text);
}

// Puts all the openings before all the closings with nothing between: "<p>" and "</p>" at depth 2
// give "<p><p></p></p>". Depth 0 gives an empty string.
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int k = 0; k < depth; ++k) {
        text += open;
    }
    for (int k = 0; k < depth; ++k) {
        text += close;
    }
    return text;
}

// Ten levels of ten references each: a billion copies of the word once expanded.
const std::string laughs =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
    "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
    "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
    "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
    "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
    "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
    "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
    "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>\n";

// A page tree of six levels whose ten kids are each the same node: a million pages in a few
// hundred bytes.
void write_endless_pdf(const std::string& path) {
    std::string pdf = "%PDF-1.4\n";
    // Where each object starts in the file: object n is at index n - 1. A PDF's cross-reference
    // table is made of such offsets, so they go to end_pdf.
    std::vector<std::size_t> offsets;
    // The offset is stored before the body is appended, so it points at the "n 0 obj" line, and
    // the new size of the list is the object's number. The references are written by hand, so the
    // objects must be added in exactly this order.
    auto add = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    long count = 1000000;
    for (int level = 0; level < 6; ++level) {
        // The catalog is object 1 and the node of a level is object 2 + level, so its kid is 3 +
        // level. Level 0 is object 2 and names 3; level 5 is object 7 and names 8, the single page
        // added after the loop.
        const std::string kid = std::to_string(3 + level) + " 0 R ";
        std::string kids;
        for (int k = 0; k < 10; ++k) {
            kids += kid;
        }
        add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
        // Keeps each count true to the tree: 1000000 at the root, 100000 below it, down to 10 at
        // level 5, whose ten kids are the page itself.
        count /= 10;
    }
    add("<< /Type /Page /MediaBox [0 0 612 792] >>");
    end_pdf(pdf, offsets, "/Root 1 0 R");
    write_file(path, pdf);
}

struct HostileCase {
    const char* name;
    std::function<void(const std::string&)> write;
    const char* reason;  // a part of the error
};

// The container, package and spine are complete, so the reader gets as far as unpacking the
// chapter. Its filler is 70u << 20, or 73400320 spaces, 6 MiB above the limit that the expected
// error names.
void write_epub_bomb(const std::string& path) {
    write_zip(path,
              {{"mimetype", "application/epub+zip"},
               {"META-INF/container.xml",
                "<container><rootfiles><rootfile full-path=\"p.opf\"/></rootfiles></container>"},
               {"p.opf",
                "<package><manifest><item id=\"a\" href=\"a.xhtml\" "
                "media-type=\"application/xhtml+xml\"/></manifest>"
                "<spine><itemref idref=\"a\"/></spine></package>"},
               {"a.xhtml", "<html><body><p>" + std::string(70u << 20, ' ')}});
}

// The reason is looked for inside the error, so a row holds only the part that tells its failure
// from the others.
const HostileCase hostile_cases[] = {
    {"EPUB that unpacks to 70 MiB", write_epub_bomb, "\"a.xhtml\" unpacks to more than 64 MiB"},
    {"FB2 of a billion laughs",
     [](const std::string& path) {
         write_file(path, laughs + "<FictionBook><body><p>&lol9;</p></body></FictionBook>");
     },
     "declares entities of its own"},
    {"ODT of a billion laughs",
     [](const std::string& path) {
         write_zip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                          {"content.xml", laughs + "<office:document-content>&lol9;"
                                                   "</office:document-content>"}});
     },
     "declares entities of its own"},
    {"DOCX nested a hundred thousand deep",
     [](const std::string& path) {
         // Every paragraph is closed, which leaves the depth as the cause: 100000 levels against
         // the 1000 in the error.
         write_zip(path, {{"word/document.xml",
                           "<w:document>" + nested("<w:p>", "</w:p>", 100000) + "</w:document>"}});
     },
     "nest more than 1000 deep"},
    {"HTML nested a million deep",
     [](const std::string& path) {
         // The body and html elements stay open, which HTML permits, so here too the nesting is
         // what stops the reader.
         write_file(path, "<html><body>" + nested("<div>", "</div>", 1000000));
     },
     "nest more than 1000 deep"},
    {"PDF of a million pages", write_endless_pdf, "no pages that can be read"},
    {"PDF that is damaged",
     [](const std::string& path) { write_file(path, "%PDF-1.4\n1 0 obj << /Type /Cat"); },
     "no PDF document that can be read"},
    {"zip archive that is damaged",
     [](const std::string& path) { write_file(path, std::string("PK\x03\x04", 4) + "broken"); },
     "no book"},
};

TEST(BookReading, AHostileFileOfEachKindIsRefusedWithItsReason) {
    TempFolder folder;
    for (const HostileCase& hostile : hostile_cases) {
        SCOPED_TRACE(hostile.name);
        // One name without an extension serves every row, so nothing but the content can tell the
        // reader what it has.
        const std::string path = folder.path("hostile");
        hostile.write(path);
        const BookRead read = read_book(path);
        EXPECT_FALSE(read.read);
        EXPECT_NE(read.error.find(hostile.reason), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
        // A failed read must not hand back the chapters it had gathered before it stopped.
        EXPECT_TRUE(read.book.chapters.empty());
    }
}

// The rows show the rules in turn: a "#" part is dropped; "%20" is decoded and ".." removes a
// folder; "." and "x/.." vanish; surplus ".." stop at the archive's root, so with "a/" the first
// one removes "a" and the other two have nothing left to remove; a leading slash ignores the base.
TEST(BookReading, ArchivePathsResolveAgainstTheirFolder) {
    struct {
        const char* base;
        const char* href;
        const char* path;
    } const cases[] = {
        {"OEBPS/", "text/a.xhtml#top", "OEBPS/text/a.xhtml"},
        {"OEBPS/text/", "../b%20c.xhtml", "OEBPS/b c.xhtml"},
        {"", "./x/../y.html", "y.html"},
        {"a/", "../../../etc/passwd", "etc/passwd"},
        {"a/", "/root.xhtml", "root.xhtml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(archive_entry_path(c.base, c.href), c.path) << c.href;
    }
}

}  // namespace

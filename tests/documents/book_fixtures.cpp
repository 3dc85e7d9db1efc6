/*
 * Builds one small book in several formats out of string literals, so that their readers can be
 * held to the same expected text. The EPUB, ODT and DOCX books are lists of entries packed by
 * write_zip, while FB2 and HTML are written as single files. The PDF is put together object by
 * object in memory, and the offsets gathered on the way go to end_pdf for the closing table. A
 * change in the book's wording has to be made in every format and in the expected text together.
 */
#include "tests/documents/book_fixtures.h"

#include <zip.h>

#include <cstdio>
#include <stdexcept>

#include "platform/cp1251.h"
#include "platform/utf8.h"
#include "tests/support/temp_folder.h"

// Where a fixture has a run of spaces, a tab or a line break inside a paragraph, this text has a
// single space. The one empty line stands before the second heading.
const char* const fixture_book_text =
    "Глава първа\n"
    "Един хладен ден.\n"
    "Втори абзац с бележка.\n"
    "\n"
    "Глава втора\n"
    "Край на книгата.\n";
const char* const fixture_title = "Под игото";
const char* const fixture_author = "Иван Вазов";

void write_zip(const std::string& path, const ZipEntries& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        throw std::runtime_error("cannot make " + path);
    }
    for (const auto& [name, bytes] : entries) {
        // The source only points at the bytes: the final 0 leaves their ownership with the caller,
        // and libzip reads them when the archive is closed. The entries must therefore stay alive
        // and unchanged until zip_close returns.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source over to the archive. Only after a failed one is it
        // still ours to free.
        if (index < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add " + name);
        }
        // EPUB and ODT expect "mimetype" uncompressed and first in the archive, so that the type
        // can be read from the raw bytes. The order of the entries is the caller's, who must put
        // it first.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The archive is compressed and written only here, so a full disk or a bad path may show up at
    // this point rather than at zip_open.
    if (zip_close(zip) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

// A PDF string of Windows-1251 bytes, every byte escaped.
std::string pdf_string(const std::string& cp1251) {
    std::string out = "(";
    char escaped[8];
    for (unsigned char byte : cp1251) {
        // Three octal digits hold any byte, and the fixed width keeps a digit that follows from
        // being read into the escape. An opening parenthesis becomes \050, so it needs no case of
        // its own. The byte has to be unsigned: a negative value would print as a much longer
        // number.
        std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
        out += escaped;
    }
    return out + ")";
}

// A PDF text string in UTF-16 (big-endian, with its mark), for the information dictionary.
std::string utf16_string(const std::string& utf8) {
    std::string out = "<FEFF";
    char unit[8];
    std::size_t at = 0;
    while (at < utf8.size()) {
        // decode_utf8 moves `at` past the character it reads, which is what ends the loop. The
        // letter П (U+041F) comes out as the four digits 041F.
        const char32_t c = decode_utf8(utf8, at);
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        out += unit;
    }
    return out + ">";
}

// Maps the Windows-1251 letters of the text to Unicode for text extraction.
const char* const to_unicode_map =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "2 beginbfrange <20> <7E> <0020> <C0> <FF> <0410> endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end\n";

// /Length counts the body alone; the line breaks after "stream" and before "endstream" lie outside
// it.
std::string stream_object(const std::string& body) {
    return "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
}

// The first line stands at 72, 720 and each T* goes down by the 14 units that TL sets. A leading
// '#' is cut off and picks 18 points instead of 12, so the size alone tells a reader that the line
// is a heading.
std::string page_content(const std::vector<std::string>& lines, int number) {
    std::string body = "BT 72 720 Td 14 TL\n";
    for (const std::string& line : lines) {
        const bool heading = !line.empty() && line[0] == '#';
        body += heading ? "/F1 18 Tf " : "/F1 12 Tf ";
        // An empty line draws an empty string, but T* still moves down, so the lines around it end
        // up 28 units apart instead of 14.
        body += pdf_string(utf8_to_cp1251(heading ? line.substr(1) : line, '?')) + " Tj T*\n";
    }
    // A new text object starts again from the page's origin, so the number stands at 300, 40
    // however many lines came before it.
    body += "ET\nBT /F1 10 Tf 300 40 Td " + pdf_string(std::to_string(number)) + " Tj ET";
    return body;
}

}  // namespace

// Objects refer to each other by literal numbers that follow from the order of the push_back
// calls: 1 catalogue, 2 page tree, 3 font, 4 character map, 5 document information, then two for
// each page. Another object put in before the pages would shift those numbers and break the
// references.
void write_pdf(const std::string& path, const std::vector<std::vector<std::string>>& pages,
               const std::string& title, const std::string& author) {
    std::vector<std::string> objects;  // object k + 1
    const int page_count = static_cast<int>(pages.size());
    std::string kids;
    for (int k = 0; k < page_count; ++k) {
        // Page k is object 6 + 2k and its content is 7 + 2k, so two pages give the list "6 0 R 8 0
        // R". The loop below must push the page before its content to match.
        kids += std::to_string(6 + 2 * k) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) +
                      " >>");
    // Text extraction goes by the map in object 4 and not by the font: byte C3 lies three past C0,
    // so it reads as U+0413, three past U+0410.
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 4 0 R >>");
    objects.push_back(stream_object(to_unicode_map));
    objects.push_back("<< /Title " + utf16_string(title) + " /Author " + utf16_string(author) +
                      " >>");
    for (int k = 0; k < page_count; ++k) {
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
            "<< /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(7 + 2 * k) + " 0 R >>");
        objects.push_back(stream_object(page_content(pages[static_cast<std::size_t>(k)], k + 1)));
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // Taken before the object is appended, so that it points at the first digit of its "1 0
        // obj" line. The first offset is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    end_pdf(pdf, offsets, "/Root 1 0 R /Info 5 0 R");
    write_file(path, pdf);
}

// Offsets count from the start of pdf, which must therefore hold the file from its first byte.
// They go in order of object number, beginning with object 1.
void end_pdf(std::string& pdf, const std::vector<std::size_t>& offsets, const std::string& root) {
    // Noted before the table is added, because startxref must give the place where the word "xref"
    // begins.
    const std::size_t xref = pdf.size();
    // Entry 0 heads the list of free objects and has no offset of its own, hence the one added: a
    // book of two pages has 9 objects and a size of 10.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets) {
        // An entry must be exactly 20 bytes, since readers find it by multiplying. Here that is 10
        // digits, a space, 5 digits, a space, the letter, a space and the line break.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " " + root +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

void write_epub_fixture(const std::string& path) {
    const std::string container =
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>";
    // The manifest names the second chapter first and the spine restores the order, with a style
    // sheet in between that is no chapter. The percent-encoded href has to be decoded to find the
    // entry "втора.xhtml", and both chapter paths are relative to the package's own folder.
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">\n"
        " <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "  <dc:title>Под игото</dc:title><dc:creator>Иван Вазов</dc:creator>\n"
        " </metadata>\n"
        " <manifest>\n"
        "  <item id=\"c2\" href=\"text/%D0%B2%D1%82%D0%BE%D1%80%D0%B0.xhtml\" "
        "media-type=\"application/xhtml+xml\"/>\n"
        "  <item id=\"c1\" href=\"text/one.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "  <item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
        " </manifest>\n"
        " <spine><itemref idref=\"c1\"/><itemref idref=\"css\"/><itemref idref=\"c2\"/></spine>\n"
        "</package>";
    // Covers blanks and notes: the spaces and the line break in the first paragraph shrink to
    // single spaces, and <em> must not split the heading. The note's mark and its aside are
    // labelled by epub:type.
    const std::string one =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
        "<head><title>Първа</title><style>p { color: red }</style></head><body>\n"
        "<h1>Глава <em>първа</em></h1>\n"
        "<p>Един   хладен\n ден.</p>\n"
        "<p>Втори абзац с бележка.<a href=\"#n1\" epub:type=\"noteref\">1</a></p>\n"
        "<aside epub:type=\"footnote\" id=\"n1\"><p>Бележка под линия.</p></aside>\n"
        "</body></html>";
    // This note mark has no epub:type; only the raised number inside a link gives it away. With it
    // gone, "Край на " and "книгата." must meet with a single space.
    const std::string two =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
        "<h2>Глава втора</h2><p>Край на <a href=\"../notes.xhtml#n2\"><sup>2</sup></a>"
        "книгата.</p></body></html>";
    write_zip(path, {{"mimetype", "application/epub+zip"},
                     {"META-INF/container.xml", container},
                     {"OEBPS/content.opf", package},
                     {"OEBPS/text/one.xhtml", one},
                     {"OEBPS/text/втора.xhtml", two},
                     {"OEBPS/style.css", "p { margin: 0 }"}});
}

// The first title is split into two paragraphs that make one heading, "Глава първа", and
// <empty-line/> adds no line to the expected text. The author's two names stand on separate lines,
// and fixture_author matches the first author only. The annotation, the publisher, the notes body
// and the binary are not part of the expected text.
void write_fb2_fixture(const std::string& path) {
    write_file(
        path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
        "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
        "<description><title-info><genre>prose</genre>\n"
        " <author><first-name>Иван</first-name>\n<last-name>Вазов</last-name>"
        "<email>i@example.org</email></author>\n"
        " <author><first-name>Друг</first-name></author>\n"
        " <book-title>Под игото</book-title>"
        " <annotation><p>Роман.</p></annotation></title-info>\n"
        " <publish-info><publisher>Издател</publisher></publish-info></description>\n"
        "<body><section><title><p>Глава</p><p>първа</p></title>\n"
        " <p>Един хладен ден.</p>\n"
        " <empty-line/><p>Втори абзац с бележка.<a l:href=\"#n1\" type=\"note\">[1]</a></p>\n"
        "</section><section><title><p>Глава втора</p></title><p>Край на книгата.</p>"
        "</section></body>\n"
        "<body name=\"notes\"><section id=\"n1\"><p>Бележка.</p></section></body>\n"
        "<binary id=\"cover.jpg\" content-type=\"image/jpeg\">AAAA</binary>\n"
        "</FictionBook>\n");
}

void write_odt_fixture(const std::string& path) {
    // The blanks of the first paragraph are elements, <text:s/> and <text:tab/>, and a reader that
    // gathers only characters would run the words together. The note's body sits inside the
    // paragraph that refers to it, so it has to be skipped in the middle of a sentence.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
        "<office:automatic-styles><style/></office:automatic-styles>"
        "<office:body><office:text>"
        "<text:h text:outline-level=\"1\">Глава първа</text:h>"
        "<text:p>Един<text:s/>хладен<text:tab/>ден.</text:p>"
        "<text:p>Втори абзац с бележка.<text:note text:note-class=\"footnote\">"
        "<text:note-citation>1</text:note-citation><text:note-body><text:p>Бележка."
        "</text:p></text:note-body></text:note></text:p>"
        "<text:h text:outline-level=\"2\">Глава втора</text:h>"
        "<text:p>Край на <text:span>книгата</text:span>.</text:p>"
        "</office:text></office:body></office:document-content>";
    // Two different names are given: the author is meta:initial-creator, while dc:creator in this
    // format is whoever changed the document last.
    const std::string meta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"><office:meta>"
        "<meta:generator>КИВО тест</meta:generator><dc:title>Под игото</dc:title>"
        "<meta:initial-creator>Иван Вазов</meta:initial-creator><dc:creator>Друг</dc:creator>"
        "</office:meta></office:document-meta>";
    write_zip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                     {"content.xml", content},
                     {"meta.xml", meta},
                     {"styles.xml", "<office:document-styles/>"}});
}

void write_docx_fixture(const std::string& path) {
    const std::string ns =
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // "хлад" and "ен" are separate runs of one word and must join without a space, whereas the tab
    // after them counts as one. The deleted words and the field instruction PAGE are not text of
    // the book. The headings are marked in two ways: by a style, and by an outline level, which
    // counts from 0, so 1 means the second level.
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document " +
        ns +
        "><w:body>\n"
        "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:r><w:t>Глава първа</w:t></w:r></w:p>\n"
        "<w:p><w:r><w:t xml:space=\"preserve\">Един </w:t></w:r>\n"
        "<w:r><w:t>хлад</w:t></w:r><w:r><w:t>ен</w:t><w:tab/><w:t>ден.</w:t></w:r></w:p>\n"
        "<w:p><w:r><w:t>Втори абзац с бележка.</w:t></w:r>"
        "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:del><w:r><w:delText>изтрито"
        "</w:delText></w:r></w:del></w:p>\n"
        "<w:p><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:r><w:t>Глава втора</w:t></w:r></w:p>\n"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
        "</w:instrText></w:r><w:r><w:t>Край на книгата.</w:t></w:r></w:p>\n"
        "</w:body></w:document>";
    // Word in Bulgarian names its heading style's id "1"; the name stays "heading 1".
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<w:styles " +
        ns +
        "><w:style w:type=\"paragraph\" w:styleId=\"1\">"
        "<w:name w:val=\"heading 1\"/></w:style></w:styles>";
    // Here dc:creator is the author, unlike in the ODT fixture.
    const std::string core =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
        "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>Под игото</dc:title><dc:creator>Иван Вазов</dc:creator></cp:coreProperties>";
    write_zip(path, {{"[Content_Types].xml", "<Types/>"},
                     {"word/document.xml", document},
                     {"word/styles.xml", styles},
                     {"word/footnotes.xml", "<w:footnotes " + ns + "/>"},
                     {"docProps/core.xml", core}});
}

// The paragraphs are left unclosed, so the next <p> or <h2> has to end them. &nbsp; and <br> both
// come out as a space in the expected text, which keeps "Край на книгата." on one line.
void write_html_fixture(const std::string& path) {
    write_file(path,
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<title>Под игото</title><script>document.write('скрипт')</script>"
               "<style>h1 { color: red }</style></head>\n"
               "<body><nav><a href=\"#a\">Съдържание</a></nav>\n"
               "<h1>Глава първа</h1><p>Един&nbsp;хладен ден.\n"
               "<p>Втори абзац с бележка.<sup><a href=\"#n1\">1</a></sup>"
               "<h2>Глава втора</h2><div>Край на<br>книгата.</div>"
               "<script>var x = 'не';</script></body></html>");
}

// The first sentence is broken over two lines, "Един хладен" and "ден.", that must be joined
// again, while the line below them begins a new paragraph. Each chapter has a page of its own.
void write_pdf_fixture(const std::string& path) {
    write_pdf(path,
              {{"#Глава първа", "", "Един хладен", "ден.", "Втори абзац с бележка."},
               {"#Глава втора", "", "Край на книгата."}},
              fixture_title, fixture_author);
}

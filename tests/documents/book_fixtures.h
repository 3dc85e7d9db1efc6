#pragma once
// Small books of every format, written by the tests themselves: the same two chapters, with a
// footnote, a page number or a script where the format has them, so each reader must leave
// those out.

#include <string>
#include <utility>
#include <vector>

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// A zip archive of the entries, deflated (the first stored when it is "mimetype").
void write_zip(const std::string& path, const ZipEntries& entries);

// A PDF of pages of lines (a line that starts with '#' is set large, as a heading; an empty
// line is a gap), each page numbered at its foot; title and author in
// its information dictionary.
void write_pdf(const std::string& path, const std::vector<std::vector<std::string>>& pages,
               const std::string& title, const std::string& author);

// The book every fixture holds, as kivo-say --text prints it.
extern const char* const fixture_book_text;
extern const char* const fixture_title;
extern const char* const fixture_author;

// The cross-reference table and trailer that close a PDF whose objects start at `offsets`;
// `root` names the catalogue (and the document information, where there is one).
void end_pdf(std::string& pdf, const std::vector<std::size_t>& offsets, const std::string& root);

void write_epub_fixture(const std::string& path);
void write_fb2_fixture(const std::string& path);
void write_odt_fixture(const std::string& path);
void write_docx_fixture(const std::string& path);
void write_html_fixture(const std::string& path);
void write_pdf_fixture(const std::string& path);

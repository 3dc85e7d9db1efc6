#pragma once
// One reader per book format, each filling a BookBuilder from the file at path (refusing it
// there with the reason when it cannot). book_reading.h picks the reader.

#include <string>

#include "documents/book_archive.h"
#include "documents/book_markup.h"
#include "documents/book_text.h"

void read_epub(const std::string& path, BookBuilder& builder);
void read_fb2(const std::string& path, BookBuilder& builder);
// A zipped FB2: the archive's first entry named *.fb2.
void read_zipped_fb2(const std::string& path, BookBuilder& builder);
void read_odt(const std::string& path, BookBuilder& builder);
void read_docx(const std::string& path, BookBuilder& builder);
void read_html(const std::string& path, BookBuilder& builder);
void read_pdf(const std::string& path, BookBuilder& builder);

// What the elements of an HTML or XHTML page are to the reader; with_title takes the page's
// <title> as the book's.
MarkupRule html_rule(const MarkupElement& element, bool with_title);

// The FB2 rules, shared by the plain and the zipped form.
MarkupRules fb2_rules();

#pragma once
// The text of an XML or HTML file walked element by element (libxml2's streaming parser, so a
// large file costs no tree in memory) into a BookBuilder. Each format says, through its rules,
// what an element is to the reader: a paragraph, a heading, a space, something to leave out,
// or the book's title or author.
//
// XML is parsed strictly and without any network or external file; a file that declares
// entities of its own is refused, so no entity is ever expanded but the five predefined ones.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/book_archive.h"
#include "documents/book_text.h"

// xhtml is parsed as HTML (it is often not quite XML) but is always UTF-8; an html file is
// read in the character set it declares, else as UTF-8 when it is, else as Windows-1251.
enum class MarkupSyntax { xml, xhtml, html };

enum class MarkupRole {
    text,     // its text goes on in the current paragraph
    block,    // a paragraph of its own (a nested block ends it too)
    heading,  // a heading of MarkupRule::level; nested blocks stay in it
    style,    // the paragraph it sits in is a heading of MarkupRule::level
    space,    // stands for a space (a tab, a line break)
    skip,     // it and everything inside it is left out
    hidden,   // its text and its children's is left out, but their rules still apply
    shown,    // its text is read, even inside a hidden element
    title,    // its text is the book's title (when none is known yet), not read
    author,   // its text is the book's author (when none is known yet), not read
};

struct MarkupRule {
    MarkupRole role = MarkupRole::text;
    int level = 0;
};

// An element's name ("p", "text:h", "w:pStyle") and its attributes as the file writes them.
struct MarkupElement {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    // The parents' names, outermost first.
    const std::vector<std::string>* parents = nullptr;
};

std::string_view markup_attribute(const MarkupElement& element, std::string_view name);
bool markup_inside(const MarkupElement& element, std::string_view name);
// The name of the element's parent, empty for the outermost.
std::string_view markup_parent(const MarkupElement& element);

using MarkupRules = std::function<MarkupRule(const MarkupElement& element)>;

// Gives the file's bytes to feed in pieces; false when they could not all be given (the
// reason then in error).
using MarkupSource = std::function<bool(const ArchiveFeed& feed, std::string& error)>;

// Walks the file that source gives into builder; false (and builder refused with the reason)
// when it is not well formed, declares entities, or gives too much text.
bool walk_markup(MarkupSyntax syntax, const MarkupSource& source, const MarkupRules& rules,
                 BookBuilder& builder);

// A source of a file's bytes, or of an archive's entry.
MarkupSource file_markup_source(const std::string& path);
MarkupSource archive_markup_source(BookArchive& archive, const std::string& name);

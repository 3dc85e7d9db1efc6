#pragma once
// A book or document as the voice reads it: its title and author where it names them, and its
// text in reading order as chapters of paragraphs. Everything is UTF-8.
//
// The readers build it through a BookBuilder: text arrives in pieces, a block's end closes the
// paragraph, a heading of the first two levels opens a chapter. White space is folded to one
// space; footnote markers, page numbers and running heads are the readers' to leave out.

#include <cstddef>
#include <string>
#include <vector>

struct BookChapter {
    std::string title;                    // its heading, empty when it has none
    std::vector<std::string> paragraphs;  // the heading is the first of them
};

struct BookText {
    std::string title;
    std::string author;
    std::vector<BookChapter> chapters;
};

// The most text a book may give; a file with more is refused.
inline constexpr std::size_t max_book_text_bytes = 64u << 20;
// Headings beyond this many chapters stay paragraphs of the last chapter.
inline constexpr std::size_t max_book_chapters = 9999;
// Headings of this level and above (1 the highest) open chapters.
inline constexpr int chapter_heading_level = 2;

struct BookBuilder {
    BookText book;
    std::string paragraph;    // the paragraph being gathered, folded
    int paragraph_level = 0;  // 0 a body paragraph, else its heading level
    std::size_t text_bytes = 0;
    std::string error;  // the first reason the file was refused; empty while all is well
};

// Adds text to the paragraph being gathered.
void add_book_text(BookBuilder& builder, const char* text, std::size_t length);
// Makes the paragraph being gathered a heading of the given level (1 the highest).
void mark_book_heading(BookBuilder& builder, int level);
// Ends the paragraph being gathered, if it holds any text.
void end_book_paragraph(BookBuilder& builder);
// Refuses the file: the first reason given is kept.
void refuse_book(BookBuilder& builder, const std::string& reason);
bool book_refused(const BookBuilder& builder);
// Ends the last paragraph and gives the book.
BookText finish_book(BookBuilder& builder);

// The text as kivo-say --text prints it: a paragraph a line, an empty line between chapters.
std::string book_plain_text(const BookText& book);
std::string chapter_plain_text(const BookChapter& chapter);
// The text as the voice reads it: the plain text, with a full stop after a paragraph that
// ends without a mark (a heading), so that it ends its sentence; chapters are joined by an
// empty line.
std::string chapter_speech_text(const BookChapter& chapter);

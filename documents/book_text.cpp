/*
 * Gathers the text that readers feed in pieces into clean paragraphs and chapters, and joins
 * finished chapters into text for speech or for the editor. A reader adds text, may mark the open
 * paragraph as a heading, and ends it; ending is what stores it and decides whether a chapter
 * starts. The first refusal sticks: from then on added text is ignored and open paragraphs are
 * discarded. finish_book comes last, as it moves the book out of the builder.
 */
#include "documents/book_text.h"

namespace {

constexpr std::string_view no_break_space = "\xC2\xA0";
constexpr std::string_view soft_hyphen = "\xC2\xAD";

bool is_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
           byte == '\v';
}

// Runs of white space shrink to one space and none opens a paragraph, even across calls: "  a \n
// b" becomes "a b".
void add_space(BookBuilder& builder) {
    if (!builder.paragraph.empty() && builder.paragraph.back() != ' ') {
        builder.paragraph += ' ';
    }
}

BookChapter& current_chapter(BookText& book) {
    // Text that comes before any heading gets a chapter without a title.
    if (book.chapters.empty()) {
        book.chapters.emplace_back();
    }
    return book.chapters.back();
}

// A chapter that has no body yet takes a further heading as its own next line, so a part's
// title and its first chapter's title stay together.
bool opens_chapter(const BookText& book, int level) {
    // Level 0 is ordinary text. Once the chapter limit is reached, further headings are stored as
    // paragraphs of the last chapter, so no text is lost.
    if (level < 1 || level > chapter_heading_level || book.chapters.size() >= max_book_chapters) {
        return false;
    }
    if (book.chapters.empty()) {
        return true;
    }
    const BookChapter& last = book.chapters.back();
    // The title is also stored as the chapter's first paragraph, so it must not count as body.
    // After "Part One" there is 1 paragraph and 1 heading, so "Chapter 1" joins it; after one body
    // paragraph 2 > 1 holds, and the next heading opens a chapter.
    const std::size_t headings = last.title.empty() ? 0 : 1;
    return last.paragraphs.size() > headings;
}

bool ends_with_mark(const std::string& paragraph) {
    // The paragraph must not be empty; end_book_paragraph never stores an empty one.
    const char last = paragraph.back();
    return last == '.' || last == '!' || last == '?' || last == ';' || last == ',' || last == ':' ||
           last == ')';
}

}  // namespace

void add_book_text(BookBuilder& builder, const char* text, std::size_t length) {
    if (!builder.error.empty()) {
        return;
    }
    const std::string_view piece(text, length);
    for (std::size_t at = 0; at < piece.size(); ++at) {
        if (is_space(piece[at])) {
            add_space(builder);
        } else if (piece.substr(at, 2) == no_break_space) {
            add_space(builder);
            ++at;
        } else if (piece.substr(at, 2) == soft_hyphen) {
            // A soft hyphen only marks where a word may break, so both its bytes are dropped and
            // the word's halves join.
            ++at;
        } else {
            builder.paragraph += piece[at];
        }
    }
    // Counts the stored paragraphs and the open one together, so a single endless paragraph is
    // stopped too.
    if (builder.text_bytes + builder.paragraph.size() > max_book_text_bytes) {
        refuse_book(builder, "it holds more than 64 MiB of text");
    }
}

void mark_book_heading(BookBuilder& builder, int level) {
    // Holds for the open paragraph only, so it must be called before that paragraph is ended; a
    // later mark replaces an earlier one.
    builder.paragraph_level = level;
}

void end_book_paragraph(BookBuilder& builder) {
    std::string& text = builder.paragraph;
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    const int level = builder.paragraph_level;
    // Cleared even when the paragraph turns out empty, or an empty heading would pass its level on
    // to the next paragraph.
    builder.paragraph_level = 0;
    if (text.empty() || !builder.error.empty()) {
        text.clear();
        return;
    }
    BookText& book = builder.book;
    if (opens_chapter(book, level)) {
        book.chapters.emplace_back();
        book.chapters.back().title = text;
    }
    BookChapter& chapter = current_chapter(book);
    // The extra byte stands for the line break that follows each paragraph in the joined text.
    builder.text_bytes += text.size() + 1;
    chapter.paragraphs.push_back(text);  // a copy takes no more room than the text
    text.clear();
}

void refuse_book(BookBuilder& builder, const std::string& reason) {
    if (builder.error.empty()) {
        builder.error = reason;
    }
}

bool book_refused(const BookBuilder& builder) {
    return !builder.error.empty();
}

BookText finish_book(BookBuilder& builder) {
    end_book_paragraph(builder);
    return std::move(builder.book);
}

std::string chapter_speech_text(const BookChapter& chapter) {
    std::string text;
    for (const std::string& paragraph : chapter.paragraphs) {
        text += paragraph;
        // A full stop is supplied where no mark ends the paragraph, so "Chapter 1" is spoken as a
        // sentence of its own; "Who?" gets just the line break.
        text += ends_with_mark(paragraph) ? "\n" : ".\n";
    }
    return text;
}

std::string chapter_plain_text(const BookChapter& chapter) {
    std::string text;
    for (const std::string& paragraph : chapter.paragraphs) {
        text += paragraph;
        text += '\n';
    }
    return text;
}

std::string book_plain_text(const BookText& book) {
    std::string text;
    for (const BookChapter& chapter : book.chapters) {
        // Each chapter already ends in a line break, so one more leaves a blank line between
        // chapters: "A" and "B" give "A\n\nB\n".
        text += (text.empty() ? "" : "\n") + chapter_plain_text(chapter);
    }
    return text;
}

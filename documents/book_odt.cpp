/*
 * Turns an ODT archive into book text by walking two of its XML entries, each under its own rule
 * function. The metadata, when there is any, goes into a builder of its own that yields only title
 * and author; the content then goes into the caller's builder as paragraphs and headings. A
 * failure at any step ends up as a refusal in the caller's builder, which is where the caller has
 * to look, since nothing is returned.
 */
#include <array>
#include <charconv>

#include "documents/book_formats.h"

namespace {

// Notes (their citation and their body), comments, deleted text, indexes and fields that
// show page numbers are not read.
constexpr std::array<std::string_view, 17> left_out = {"text:note",
                                                       "office:annotation",
                                                       "text:tracked-changes",
                                                       "text:page-number",
                                                       "text:page-count",
                                                       "text:sequence-decls",
                                                       "text:table-of-content",
                                                       "text:alphabetical-index",
                                                       "text:illustration-index",
                                                       "text:bibliography",
                                                       "text:user-index",
                                                       "text:table-index",
                                                       "text:object-index",
                                                       "office:automatic-styles",
                                                       "office:font-face-decls",
                                                       "svg:desc",
                                                       "svg:title"};

// Names are compared whole, prefix included, so a longer name that merely begins like an entry is
// still read.
bool left_out_element(std::string_view name) {
    for (std::string_view candidate : left_out) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

int outline_level(const MarkupElement& element) {
    const std::string_view text = markup_attribute(element, "text:outline-level");
    // from_chars leaves level alone when the attribute is missing, is no number or overflows, so
    // the heading then counts as level 1. "3" gives 3, while "0" and "12" fall outside 1 to 10 and
    // give 1 as well.
    int level = 1;
    std::from_chars(text.data(), text.data() + text.size(), level);
    return level >= 1 && level <= 10 ? level : 1;
}

MarkupRule odt_rule(const MarkupElement& element) {
    const std::string_view name = element.name;
    if (left_out_element(name)) {
        return {MarkupRole::skip};
    }
    if (name == "text:h") {
        return {MarkupRole::heading, outline_level(element)};
    }
    if (name == "text:p") {
        return {MarkupRole::block};
    }
    if (name == "text:s" || name == "text:tab" || name == "text:line-break") {
        return {MarkupRole::space};
    }
    // Spans, sections and the document's outer elements end here: they must stay transparent, or
    // the paragraphs nested in them would never be reached.
    return {MarkupRole::text};
}

MarkupRule odt_meta_rule(const MarkupElement& element) {
    const std::string_view name = element.name;
    if (name == "dc:title") {
        return {MarkupRole::title};
    }
    if (name == "meta:initial-creator" || name == "dc:creator") {
        return {MarkupRole::author};
    }
    // Hidden rather than skip, because the title and author sit inside other elements: skipping
    // the outermost one would drop them too, while hidden silences stray text and still lets the
    // rules above apply.
    return {MarkupRole::hidden};
}

}  // namespace

void read_odt(const std::string& path, BookBuilder& builder) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        refuse_book(builder, error);
        return;
    }
    if (archive_has_entry(archive, "meta.xml")) {
        BookBuilder meta;
        walk_markup(MarkupSyntax::xml, archive_markup_source(archive, "meta.xml"), odt_meta_rule,
                    meta);
        // Unreadable metadata refuses the whole book. The reason has to be copied over, as the
        // separate builder is gone once this block ends.
        if (book_refused(meta)) {
            refuse_book(builder, meta.error);
            return;
        }
        builder.book.title = meta.book.title;
        builder.book.author = meta.book.author;
    }
    // The result can be ignored: a failed walk has already refused builder with its reason.
    walk_markup(MarkupSyntax::xml, archive_markup_source(archive, "content.xml"), odt_rule,
                builder);
}

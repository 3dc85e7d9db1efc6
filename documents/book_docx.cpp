/*
 * Turns a DOCX into book text by walking up to three XML entries of its archive. The core
 * properties give the title and author, the styles give a map from style id to heading level, and
 * the body is read last because its paragraphs look their style ids up in that map. A rule
 * function tells each walk the role of an element, and a walk that fails leaves the builder
 * refused.
 */
#include <charconv>
#include <map>
#include <memory>

#include "documents/book_formats.h"

namespace {

using StyleLevels = std::map<std::string, int, std::less<>>;

// from_chars leaves value untouched when the text does not start with a number or the number does
// not fit an int, so the fallback comes back; text after the digits is ignored.
int number_in(std::string_view text, int fallback) {
    int value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "Title", "heading 1" ... "heading 9": the names Word gives its heading styles in every
// language (their ids are translated).
int heading_level_of_name(std::string_view name) {
    if (name == "Title" || name == "title") {
        return 1;
    }
    // "heading 3" is one character longer than the prefix and gives 3, while "heading 10" is too
    // long and gives 0, meaning no heading.
    constexpr std::string_view heading = "heading ";
    if (name.size() == heading.size() + 1 && name.substr(0, heading.size()) == heading &&
        name.back() >= '1' && name.back() <= '9') {
        return name.back() - '0';
    }
    return 0;
}

// word/styles.xml: each heading style's id and level.
StyleLevels read_heading_styles(BookArchive& archive, std::string& error) {
    StyleLevels levels;
    if (!archive_has_entry(archive, "word/styles.xml")) {
        return levels;
    }
    // The rule runs once per element, so the id of the style being read has to outlast each call;
    // the pointer lets the lambda change it though its captures are const.
    auto style_id = std::make_shared<std::string>();
    BookBuilder ignored;
    walk_markup(
        MarkupSyntax::xml, archive_markup_source(archive, "word/styles.xml"),
        [&levels, style_id](const MarkupElement& element) -> MarkupRule {
            if (element.name == "w:style") {
                *style_id = markup_attribute(element, "w:styleId");
            } else if (element.name == "w:name" && markup_parent(element) == "w:style") {
                const int level = heading_level_of_name(markup_attribute(element, "w:val"));
                if (level > 0) {
                    levels[*style_id] = level;
                }
            } else if (element.name == "w:outlineLvl" && markup_inside(element, "w:style") &&
                       levels.find(*style_id) == levels.end()) {
                // Outline levels count from 0: "1" gives 2, and a missing or unreadable value
                // gives 10, which the check drops. The name wins over this level in either order,
                // since it overwrites the entry.
                const int level = number_in(markup_attribute(element, "w:val"), 9) + 1;
                if (level <= 9) {
                    levels[*style_id] = level;
                }
            }
            return {MarkupRole::hidden};
        },
        ignored);
    error = ignored.error;
    return levels;
}

MarkupRule docx_rule(const MarkupElement& element, const StyleLevels& levels) {
    const std::string_view name = element.name;
    if (name == "w:document") {
        return {MarkupRole::hidden};  // only the runs' own text is read
    }
    if (name == "w:t") {
        return {MarkupRole::shown};
    }
    if (name == "w:p") {
        return {MarkupRole::block};
    }
    if (name == "w:tab" || name == "w:br" || name == "w:cr") {
        return {MarkupRole::space};
    }
    // Deleted text, field codes, and the second copy of what a drawing's fallback repeats.
    if (name == "w:del" || name == "w:delText" || name == "w:instrText" || name == "mc:Fallback") {
        return {MarkupRole::skip};
    }
    // A w:pStyle comes inside a w:p, whose block role has already ended the paragraph before, so
    // the level marks the paragraph now beginning.
    if (name == "w:pStyle" && markup_parent(element) == "w:pPr") {
        const auto found = levels.find(markup_attribute(element, "w:val"));
        if (found != levels.end()) {
            return {MarkupRole::style, found->second};
        }
    }
    if (name == "w:outlineLvl" && markup_parent(element) == "w:pPr") {
        const int level = number_in(markup_attribute(element, "w:val"), 9) + 1;
        if (level <= 9) {
            return {MarkupRole::style, level};
        }
    }
    return {MarkupRole::text};
}

MarkupRule core_properties_rule(const MarkupElement& element) {
    if (element.name == "dc:title") {
        return {MarkupRole::title};
    }
    if (element.name == "dc:creator") {
        return {MarkupRole::author};
    }
    return {MarkupRole::hidden};
}

}  // namespace

void read_docx(const std::string& path, BookBuilder& builder) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        refuse_book(builder, error);
        return;
    }
    if (archive_has_entry(archive, "docProps/core.xml")) {
        walk_markup(MarkupSyntax::xml, archive_markup_source(archive, "docProps/core.xml"),
                    core_properties_rule, builder);
    }
    const StyleLevels levels = read_heading_styles(archive, error);
    if (!error.empty()) {
        refuse_book(builder, error);
    }
    // Covers a failed walk over the core properties too, which was not checked after it ran.
    if (book_refused(builder)) {
        return;
    }
    walk_markup(
        MarkupSyntax::xml, archive_markup_source(archive, "word/document.xml"),
        [&levels](const MarkupElement& element) { return docx_rule(element, levels); }, builder);
}

/*
 * Sorts the elements of an FB2 book into roles for the markup walk, which does the parsing and
 * fills the builder. One set of rules, keeping no state between elements, serves both a plain file
 * and the .fb2 entry of a zip. The description yields only title and author, and the bodies
 * without a name yield headings and text.
 */
#include "documents/book_formats.h"

namespace {

int section_depth(const MarkupElement& element) {
    int depth = 0;
    for (const std::string& parent : *element.parents) {
        depth += parent == "section" ? 1 : 0;
    }
    return depth;
}

bool is_block(std::string_view name) {
    return name == "p" || name == "v" || name == "subtitle" || name == "text-author" ||
           name == "stanza" || name == "tr" || name == "td" || name == "th";
}

// The description names the book; only its title and its first author are taken from it.
MarkupRule description_rule(const MarkupElement& element) {
    const std::string_view name = element.name;
    if (!markup_inside(element, "title-info")) {
        return {MarkupRole::text};
    }
    if (name == "book-title") {
        return {MarkupRole::title};
    }
    if (name == "author") {
        return {MarkupRole::author};
    }
    // While an author is open, other details such as a nickname are skipped, as the walk would
    // otherwise append their text to the name.
    const bool name_part = name == "first-name" || name == "middle-name" || name == "last-name";
    return {markup_inside(element, "author") && !name_part ? MarkupRole::skip : MarkupRole::text};
}

}  // namespace

MarkupRules fb2_rules() {
    return [](const MarkupElement& element) -> MarkupRule {
        const std::string_view name = element.name;
        if (name == "binary") {
            return {MarkupRole::skip};
        }
        // Hidden rather than skipped, because the rules are not asked about anything inside a
        // skipped element and the title would be lost.
        if (name == "description") {
            return {MarkupRole::hidden};
        }
        if (markup_inside(element, "description")) {
            return description_rule(element);
        }
        // The notes' own body, and the markers that lead to it.
        if (name == "body" && !markup_attribute(element, "name").empty()) {
            return {MarkupRole::skip};
        }
        if (name == "a" && markup_attribute(element, "type") == "note") {
            return {MarkupRole::skip};
        }
        const std::string_view parent = markup_parent(element);
        if (name == "title" && (parent == "section" || parent == "body")) {
            // A title in a section inside another gives 2; a body's own title has depth 0 and
            // shares level 1 with the top sections.
            const int depth = section_depth(element);
            return {MarkupRole::heading, depth > 0 ? depth : 1};
        }
        return {is_block(name) || name == "title" ? MarkupRole::block : MarkupRole::text};
    };
}

void read_fb2(const std::string& path, BookBuilder& builder) {
    walk_markup(MarkupSyntax::xml, file_markup_source(path), fb2_rules(), builder);
}

void read_zipped_fb2(const std::string& path, BookBuilder& builder) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        refuse_book(builder, error);
        return;
    }
    for (const std::string& name : archive_entry_names(archive)) {
        // The size check comes first because size() - 4 would wrap around for a shorter name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fb2") == 0) {
            walk_markup(MarkupSyntax::xml, archive_markup_source(archive, name), fb2_rules(),
                        builder);
            return;
        }
    }
    refuse_book(builder, "its archive holds no .fb2 file");
}

/*
 * Decides how the elements of an HTML or XHTML page count towards the book: left out, heading,
 * paragraph, space or plain text. The tests run from the special cases to the general, and the
 * first that matches settles the role. read_html applies them to a lone file and takes the page
 * title, while a caller that has its title from elsewhere passes false to html_rule.
 */
#include <array>
#include <string_view>

#include "documents/book_formats.h"

namespace {

constexpr std::array<std::string_view, 9> left_out = {
    "head", "script", "style", "noscript", "template", "nav", "svg", "math", "object"};

constexpr std::array<std::string_view, 26> blocks = {
    "p",     "div",     "li",         "dd",      "dt",      "blockquote", "pre",    "tr",      "td",
    "th",    "caption", "figcaption", "section", "article", "header",     "footer", "address", "hr",
    "table", "ul",      "ol",         "dl",      "aside",   "main",       "body",   "center"};

// Footnote references and bodies, and page-break markers, as EPUB 3 and ARIA name them.
constexpr std::array<std::string_view, 6> note_types = {"noteref",  "footnote",  "endnote",
                                                        "rearnote", "pagebreak", "note"};

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    for (std::string_view candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

// Walks a space-separated list: in "chapter doc-noteref" the second word loses its "doc-" and
// matches noteref. Two spaces in a row yield an empty word, which matches nothing.
bool names_a_note(std::string_view types) {
    std::size_t start = 0;
    while (start < types.size()) {
        std::size_t end = types.find(' ', start);
        if (end == std::string_view::npos) {
            end = types.size();
        }
        std::string_view type = types.substr(start, end - start);
        if (type.substr(0, 4) == "doc-") {
            type.remove_prefix(4);
        }
        if (one_of(type, note_types)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool is_note(const MarkupElement& element) {
    if (names_a_note(markup_attribute(element, "epub:type")) ||
        names_a_note(markup_attribute(element, "role"))) {
        return true;
    }
    // The usual footnote marker: a raised number in a link, or a link raised.
    return (element.name == "sup" && markup_inside(element, "a")) ||
           (element.name == "a" && markup_inside(element, "sup"));
}

}  // namespace

MarkupRule html_rule(const MarkupElement& element, bool with_title) {
    const std::string_view name = element.name;
    if (name == "title" && markup_inside(element, "head")) {
        return {with_title ? MarkupRole::title : MarkupRole::skip};
    }
    // Hidden lets the walk go on into the head and find the title; skip would leave out the title
    // with the rest.
    if (name == "head") {
        return {with_title ? MarkupRole::hidden : MarkupRole::skip};
    }
    if (one_of(name, left_out) || is_note(element)) {
        return {MarkupRole::skip};
    }
    // "h3" gives 3; "hr" also has two letters but fails the digit test and is found among the
    // blocks.
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        return {MarkupRole::heading, name[1] - '0'};
    }
    if (name == "br") {
        return {MarkupRole::space};
    }
    return {one_of(name, blocks) ? MarkupRole::block : MarkupRole::text};
}

void read_html(const std::string& path, BookBuilder& builder) {
    walk_markup(
        MarkupSyntax::html, file_markup_source(path),
        [](const MarkupElement& element) { return html_rule(element, true); }, builder);
}

/*
 * Reads an EPUB by following its chain of references: the container entry gives the package file's
 * path, the package gives a manifest and a spine, and a spine id leads through the manifest to a
 * page of the archive. Package holds what the package walk collects, and the pages are looked up
 * only after that walk, so manifest and spine may come in either order. Page text goes into one
 * builder in spine order, and a refusal ends the reading.
 */
#include <map>

#include "documents/book_formats.h"

namespace {

constexpr std::size_t max_spine_items = 10000;
constexpr std::size_t max_manifest_items = 100000;

struct Package {
    std::string folder;  // of the package file inside the archive, "" or ending in '/'
    std::map<std::string, std::string> hrefs;        // manifest id -> href
    std::map<std::string, std::string> media_types;  // manifest id -> media type
    std::vector<std::string> spine;                  // manifest ids in reading order
};

// "OEBPS/book.opf" gives "OEBPS/", slash kept, and "book.opf" at the archive's root gives "", the
// two forms archive_entry_path takes as a base.
std::string folder_of(const std::string& entry) {
    const std::size_t slash = entry.rfind('/');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// META-INF/container.xml names the package file.
std::string package_path(BookArchive& archive, BookBuilder& builder) {
    std::string path;
    BookBuilder container;
    walk_markup(
        MarkupSyntax::xml, archive_markup_source(archive, "META-INF/container.xml"),
        [&path](const MarkupElement& element) -> MarkupRule {
            // The first rootfile with a non-empty path wins; later ones are ignored.
            if (element.name == "rootfile" && path.empty()) {
                path = markup_attribute(element, "full-path");
            }
            return {MarkupRole::hidden};
        },
        container);
    if (book_refused(container)) {
        refuse_book(builder, container.error);
    } else if (path.empty()) {
        refuse_book(builder, "its container names no package file");
    }
    // The path can be set even when the walk failed further on, so the caller has to check the
    // builder before using it.
    return path;
}

MarkupRule package_rule(const MarkupElement& element, Package& package) {
    const std::string_view name = element.name;
    if (name == "dc:title" && markup_inside(element, "metadata")) {
        return {MarkupRole::title};
    }
    if (name == "dc:creator" && markup_inside(element, "metadata")) {
        return {MarkupRole::author};
    }
    if (name == "item" && markup_inside(element, "manifest") &&
        package.hrefs.size() < max_manifest_items) {
        // Both maps get the id together, so an id found in hrefs also has a media type, if only an
        // empty one. A repeated id takes the later values.
        const std::string id(markup_attribute(element, "id"));
        package.hrefs[id] = markup_attribute(element, "href");
        package.media_types[id] = markup_attribute(element, "media-type");
    } else if (name == "itemref" && markup_inside(element, "spine") &&
               package.spine.size() < max_spine_items &&
               markup_attribute(element, "linear") != "no") {
        package.spine.emplace_back(markup_attribute(element, "idref"));
    }
    return {MarkupRole::hidden};
}

bool is_page(const std::string& media_type) {
    return media_type == "application/xhtml+xml" || media_type == "text/html";
}

}  // namespace

void read_epub(const std::string& path, BookBuilder& builder) {
    BookArchive archive;
    std::string error;
    if (!open_book_archive(archive, path, error)) {
        refuse_book(builder, error);
        return;
    }
    const std::string package_file = package_path(archive, builder);
    if (book_refused(builder)) {
        return;
    }
    Package package;
    package.folder = folder_of(package_file);
    walk_markup(
        MarkupSyntax::xml, archive_markup_source(archive, package_file),
        [&package](const MarkupElement& element) { return package_rule(element, package); },
        builder);
    for (const std::string& id : package.spine) {
        if (book_refused(builder)) {
            return;
        }
        const auto href = package.hrefs.find(id);
        if (href == package.hrefs.end() || !is_page(package.media_types[id])) {
            continue;
        }
        const std::string page = archive_entry_path(package.folder, href->second);
        // A page that cannot be read refuses the builder inside this call, and the next round of
        // the loop then returns.
        walk_markup(
            MarkupSyntax::xhtml, archive_markup_source(archive, page),
            [](const MarkupElement& element) { return html_rule(element, false); }, builder);
        end_book_paragraph(builder);
    }
}

/*
 * Feeds a document to libxml2's push parser piece by piece and turns the parse events into builder
 * calls. An opening element gets a role, normally from the caller's rules, and the role stays on a
 * stack until the element closes, so opening and closing act as a pair. A Walk carries that state
 * and reaches the callbacks as their user data; text is dropped, captured or added depending on
 * it. A source supplies the bytes, and when either the source or the parse fails, the parser is
 * still freed and the builder holds the refusal.
 */
#include "documents/book_markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>

#include "platform/utf8.h"

namespace {

constexpr std::size_t file_piece_size = 64 * 1024;
constexpr std::size_t max_markup_depth = 1000;

// State of one walk, living on walk_markup's stack. names, opened and muted grow and shrink
// together, one entry per open element. The rules and the builder are held by reference and have
// to outlive it.
struct Walk {
    Walk(const MarkupRules& r, BookBuilder& b) : rules(r), builder(b) {}

    const MarkupRules& rules;
    BookBuilder& builder;
    xmlParserCtxtPtr context = nullptr;
    std::vector<std::string> names;  // the open elements, outermost first
    std::vector<MarkupRule> opened;  // their rules
    std::vector<bool> muted;         // whether their own text is left out
    int skipping = 0;                // open elements being left out
    int in_heading = 0;
    MarkupRole capture = MarkupRole::text;  // title or author while one is open
    std::string captured;
    std::string parse_error;
};

Walk& walk_of(void* user) {
    return *static_cast<Walk*>(user);
}

// xmlStopParser makes the parser deliver no further events, so the walk ends within the current
// piece.
void stop(Walk& walk, const std::string& reason) {
    refuse_book(walk.builder, reason);
    xmlStopParser(walk.context);
}

// Runs of white space become one space and both ends are trimmed, so "  Some   Title " gives "Some
// Title". The first non-empty title and author stay; later ones are dropped.
void finish_capture(Walk& walk) {
    BookText& book = walk.builder.book;
    std::string text;
    for (char c : walk.captured) {
        if (c == '\n' || c == '\t' || c == '\r' || c == ' ') {
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (walk.capture == MarkupRole::title && book.title.empty()) {
        book.title = text;
    } else if (walk.capture == MarkupRole::author && book.author.empty()) {
        book.author = text;
    }
    walk.captured.clear();
    walk.capture = MarkupRole::text;
}

void open_element(Walk& walk, MarkupElement& element) {
    if (walk.names.size() >= max_markup_depth) {
        stop(walk, "its elements nest more than " + std::to_string(max_markup_depth) + " deep");
        return;
    }
    // Set before the element's own name is pushed, so the last entry is its parent and an element
    // never counts as inside itself.
    element.parents = &walk.names;
    MarkupRule rule;
    if (walk.skipping == 0) {
        rule = walk.rules(element);
    }
    if (walk.skipping > 0 || rule.role == MarkupRole::skip) {
        // Everything below a skipped element is counted as skipped too, without asking the rules:
        // for one element inside another the count goes 1, 2, 1, 0, and text resumes once the
        // outer one has closed.
        rule.role = MarkupRole::skip;
        ++walk.skipping;
    } else if (walk.capture != MarkupRole::text) {
        rule.role = MarkupRole::text;  // inside a title or author: its text only, word by word
        walk.captured += ' ';
    } else if (rule.role == MarkupRole::block || rule.role == MarkupRole::heading) {
        // A block within a heading gives only a space, so a heading of several paragraphs stays
        // one heading.
        if (walk.in_heading > 0) {
            add_book_text(walk.builder, " ", 1);
        } else {
            end_book_paragraph(walk.builder);
        }
        if (rule.role == MarkupRole::heading) {
            mark_book_heading(walk.builder, rule.level);
            ++walk.in_heading;
        }
    } else if (rule.role == MarkupRole::style && walk.in_heading == 0) {
        mark_book_heading(walk.builder, rule.level);
    } else if (rule.role == MarkupRole::space) {
        add_book_text(walk.builder, " ", 1);
    } else if (rule.role == MarkupRole::title || rule.role == MarkupRole::author) {
        walk.capture = rule.role;
    }
    // Hidden mutes an element and what lies below it, until a shown element lifts that: with
    // w:document hidden and w:t shown, text directly in a w:r stays out and text in its w:t gets
    // in.
    const bool muted_before = !walk.muted.empty() && walk.muted.back();
    walk.muted.push_back(rule.role == MarkupRole::hidden ||
                         (muted_before && rule.role != MarkupRole::shown));
    walk.names.emplace_back(element.name);
    walk.opened.push_back(rule);
    if (book_refused(walk.builder)) {
        xmlStopParser(walk.context);
    }
}

void close_element(Walk& walk) {
    if (walk.opened.empty()) {
        return;
    }
    // The stored rule is used, not a fresh one, because open_element may have changed the role to
    // skip or text.
    const MarkupRule rule = walk.opened.back();
    walk.opened.pop_back();
    walk.muted.pop_back();
    walk.names.pop_back();
    switch (rule.role) {
        case MarkupRole::skip:
            --walk.skipping;
            break;
        case MarkupRole::heading:
            // The count lets a heading nested in another close without ending the paragraph.
            if (--walk.in_heading == 0) {
                end_book_paragraph(walk.builder);
            }
            break;
        case MarkupRole::block:
            if (walk.in_heading > 0) {
                add_book_text(walk.builder, " ", 1);
            } else {
                end_book_paragraph(walk.builder);
            }
            break;
        case MarkupRole::title:
        case MarkupRole::author:
            finish_capture(walk);
            break;
        default:
            break;
    }
}

void on_characters(void* user, const xmlChar* text, int length) {
    Walk& walk = walk_of(user);
    if (walk.skipping > 0 || length <= 0) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(text);
    // Tested before muting, since titles and authors can sit in hidden parts such as a package's
    // metadata.
    if (walk.capture != MarkupRole::text) {
        // The limit is tested before appending, so the last piece may carry the text past 4096
        // bytes; after that the rest is dropped.
        if (walk.captured.size() < 4096) {
            walk.captured.append(bytes, static_cast<std::size_t>(length));
        }
        return;
    }
    if (!walk.muted.empty() && walk.muted.back()) {
        return;
    }
    add_book_text(walk.builder, bytes, static_cast<std::size_t>(length));
    if (book_refused(walk.builder)) {
        xmlStopParser(walk.context);
    }
}

// libxml2 passes prefix and local name apart; they are joined as "w:p", the form the rules compare
// against, and the namespace URI is not used.
void on_start_xml(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                  const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
    Walk& walk = walk_of(user);
    std::string name;
    if (prefix != nullptr) {
        name = std::string(reinterpret_cast<const char*>(prefix)) + ":";
    }
    name += reinterpret_cast<const char*>(local);
    MarkupElement element{name, {}, nullptr};
    std::vector<std::string> attribute_names;
    attribute_names.reserve(static_cast<std::size_t>(attribute_count));
    for (int k = 0; k < attribute_count; ++k) {
        const xmlChar** a = attributes + 5 * k;  // local, prefix, URI, value, end
        std::string attribute_name;
        if (a[1] != nullptr) {
            attribute_name = std::string(reinterpret_cast<const char*>(a[1])) + ":";
        }
        attribute_name += reinterpret_cast<const char*>(a[0]);
        attribute_names.push_back(std::move(attribute_name));
        // The value is not null-terminated; its length is the distance between the start and end
        // pointers.
        element.attributes.emplace_back(attribute_names.back(),
                                        std::string(reinterpret_cast<const char*>(a[3]),
                                                    static_cast<std::size_t>(a[4] - a[3])));
    }
    open_element(walk, element);
}

void on_end_xml(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    close_element(walk_of(user));
}

void on_start_html(void* user, const xmlChar* name, const xmlChar** attributes) {
    Walk& walk = walk_of(user);
    MarkupElement element{reinterpret_cast<const char*>(name), {}, nullptr};
    // Names and values alternate up to a null name. The array itself is null for an element
    // without attributes, and a value is null for an attribute written without one, which then
    // counts as empty.
    for (int k = 0; attributes != nullptr && attributes[k] != nullptr; k += 2) {
        const xmlChar* value = attributes[k + 1];
        element.attributes.emplace_back(
            reinterpret_cast<const char*>(attributes[k]),
            value != nullptr ? reinterpret_cast<const char*>(value) : "");
    }
    open_element(walk, element);
}

void on_end_html(void* user, const xmlChar*) {
    close_element(walk_of(user));
}

// The first declaration ends the walk, before any reference to the entity can be expanded into a
// mass of text.
void on_entity_declaration(void* user, const xmlChar*, int, const xmlChar*, const xmlChar*,
                           xmlChar*) {
    stop(walk_of(user), "it declares entities of its own");
}

void on_error(void* user, xmlErrorPtr error) {
    Walk& walk = walk_of(user);
    // Warnings are passed over and only the first error is kept, as the ones after it are often
    // its consequences.
    if (error == nullptr || error->level < XML_ERR_ERROR || !walk.parse_error.empty()) {
        return;
    }
    std::string message = error->message != nullptr ? error->message : "unknown error";
    message = message.substr(0, message.find('\n'));
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    walk.parse_error = "line " + std::to_string(error->line) + ": " + message;
}

xmlSAXHandler handler_for(MarkupSyntax syntax) {
    xmlSAXHandler sax;
    // Events whose callback stays null, such as comments, go unreported.
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 ignores the namespace callbacks and serror.
    sax.initialized = XML_SAX2_MAGIC;
    sax.characters = on_characters;
    sax.cdataBlock = on_characters;
    sax.serror = on_error;
    sax.entityDecl = on_entity_declaration;
    if (syntax == MarkupSyntax::xml) {
        sax.startElementNs = on_start_xml;
        sax.endElementNs = on_end_xml;
    } else {
        sax.startElement = on_start_html;
        sax.endElement = on_end_html;
    }
    return sax;
}

xmlParserCtxtPtr new_context(MarkupSyntax syntax, xmlSAXHandler& sax, Walk& walk) {
    if (syntax == MarkupSyntax::xml) {
        xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, &walk, nullptr, 0, nullptr);
        if (context != nullptr) {
            xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        }
        return context;
    }
    htmlParserCtxtPtr context =
        htmlCreatePushParserCtxt(&sax, &walk, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (context != nullptr) {
        htmlCtxtUseOptions(context, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_RECOVER);
    }
    return context;
}

bool declares_charset(std::string_view bytes) {
    std::string lower(bytes.substr(0, 4096));
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower.find("charset") != std::string::npos ||
           lower.find("encoding=") != std::string::npos;
}

bool looks_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = utf8_sequence_length(bytes, at);
        // With 2 bytes left of a 3-byte character the text still passes, but a bad sequence with 4
        // or more bytes left means another encoding.
        if (length == 0) {
            return bytes.size() - at < 4;  // a character the next piece completes
        }
        at += length;
    }
    return true;
}

// Before the first piece is parsed: the character set of a page that declares none.
void choose_encoding(MarkupSyntax syntax, xmlParserCtxtPtr context, std::string_view first) {
    // A null name leaves the encoding to the parser: that is the case for XML, and for HTML that
    // seems to declare one.
    const char* name = nullptr;
    if (syntax == MarkupSyntax::xhtml) {
        name = "UTF-8";
    } else if (syntax == MarkupSyntax::html && !declares_charset(first)) {
        name = looks_utf8(first) ? "UTF-8" : "WINDOWS-1251";
    }
    if (name != nullptr) {
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name);
        if (handler != nullptr) {
            xmlSwitchToEncoding(context, handler);
        }
    }
}

int parse_piece(MarkupSyntax syntax, xmlParserCtxtPtr context, const char* bytes, int length,
                bool last) {
    return syntax == MarkupSyntax::xml ? xmlParseChunk(context, bytes, length, last ? 1 : 0)
                                       : htmlParseChunk(context, bytes, length, last ? 1 : 0);
}

}  // namespace

// A missing attribute and an empty one both give an empty view. The view points into the element
// and lasts no longer than it.
std::string_view markup_attribute(const MarkupElement& element, std::string_view name) {
    for (const auto& [key, value] : element.attributes) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool markup_inside(const MarkupElement& element, std::string_view name) {
    if (element.parents == nullptr) {
        return false;
    }
    for (const std::string& parent : *element.parents) {
        if (parent == name) {
            return true;
        }
    }
    return false;
}

std::string_view markup_parent(const MarkupElement& element) {
    if (element.parents == nullptr || element.parents->empty()) {
        return {};
    }
    return element.parents->back();
}

bool walk_markup(MarkupSyntax syntax, const MarkupSource& source, const MarkupRules& rules,
                 BookBuilder& builder) {
    Walk walk(rules, builder);
    xmlSAXHandler sax = handler_for(syntax);
    walk.context = new_context(syntax, sax, walk);
    if (walk.context == nullptr) {
        refuse_book(builder, "out of memory");
        return false;
    }
    std::string source_error;
    bool stopped = false;
    bool first = true;
    const bool given = source(
        [&](const char* bytes, std::size_t length) {
            if (first) {
                choose_encoding(syntax, walk.context, std::string_view(bytes, length));
                first = false;
            }
            parse_piece(syntax, walk.context, bytes, static_cast<int>(length), false);
            // XML that has proved broken is refused in the end, so reading on would be wasted;
            // HTML is read on whatever its errors.
            stopped = book_refused(builder) ||
                      (syntax == MarkupSyntax::xml && walk.context->wellFormed == 0);
            return !stopped;
        },
        source_error);
    if (given) {
        // The empty last piece tells the parser that the input is over; for XML this is where a
        // cut-off or empty document turns out not well-formed.
        parse_piece(syntax, walk.context, nullptr, 0, true);
    }
    // Read now, because the context is freed before the outcome is judged.
    const bool well_formed = syntax != MarkupSyntax::xml || walk.context->wellFormed != 0;
    // An entity declaration makes libxml2 build a document to hold it, even under SAX;
    // the parser's context does not free it.
    if (walk.context->myDoc != nullptr) {
        xmlFreeDoc(walk.context->myDoc);
        walk.context->myDoc = nullptr;
    }
    if (syntax == MarkupSyntax::xml) {
        xmlFreeParserCtxt(walk.context);
    } else {
        htmlFreeParserCtxt(walk.context);
    }
    // A source that fails midway leaves the XML incomplete, so its own reason is tried first.
    if (!given && !source_error.empty()) {
        refuse_book(builder, source_error);
    } else if (!well_formed) {
        refuse_book(builder, "it is not well-formed XML (" +
                                 (walk.parse_error.empty() ? "damaged" : walk.parse_error) + ")");
    }
    end_book_paragraph(builder);
    return !book_refused(builder);
}

MarkupSource file_markup_source(const std::string& path) {
    return [path](const ArchiveFeed& feed, std::string& error) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            error = std::strerror(errno);
            return false;
        }
        char piece[file_piece_size];
        bool fed = true;
        std::size_t got = 0;
        // fed is tested first, so nothing more is read once the feed has stopped; the result is
        // then false, with no reason given for the stop.
        while (fed && (got = std::fread(piece, 1, sizeof piece, file)) > 0) {
            fed = feed(piece, got);
        }
        // Has to be asked before fclose, after which the file can no longer be used.
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            error = "it cannot be read";
        }
        return fed && !failed;
    };
}

// The archive is held by reference and has to outlive the source; the name is copied.
MarkupSource archive_markup_source(BookArchive& archive, const std::string& name) {
    return [&archive, name](const ArchiveFeed& feed, std::string& error) {
        return feed_archive_entry(archive, name, feed, error);
    };
}

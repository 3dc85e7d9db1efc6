#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "documents/book_formats.h"

namespace {

constexpr int max_pdf_pages = 20000;
constexpr std::uint64_t max_pdf_file_bytes = 512u << 20;
// A line at most this share of the page's longest ends its paragraph when it ends a sentence.
constexpr double short_line_share = 0.85;
// Type this much larger than the body's marks a heading.
constexpr double heading_size_share = 1.3;

// Poppler's complaints about a damaged file would reach the terminal line by line.
void quiet(const std::string&, void*) {}

std::string utf8_of(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

std::string trimmed(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t\r\f");
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = line.find_last_not_of(" \t\r\f");
    return std::string(line.substr(start, end - start + 1));
}

struct PdfLine {
    std::string text;
    double top = 0;
    double height = 0;
    double font_size = 0;
    bool opens_paragraph = false;  // a wider gap than the lines' own lies before it
    bool heading = false;
};

// The page's words, in reading order, gathered into lines.
std::vector<PdfLine> page_lines(const poppler::page& page) {
    std::vector<PdfLine> lines;
    bool space_after = false;
    for (const poppler::text_box& word : page.text_list(poppler::page::text_list_include_font)) {
        const poppler::rectf box = word.bbox();
        const double middle = box.y() + box.height() / 2;
        const bool same_line =
            !lines.empty() && std::abs(middle - (lines.back().top + lines.back().height / 2)) <
                                  lines.back().height / 2;
        if (!same_line) {
            PdfLine line;
            line.top = box.y();
            line.height = box.height() > 0 ? box.height() : 1;
            line.font_size = word.get_font_size();
            if (!lines.empty()) {
                const PdfLine& last = lines.back();
                line.opens_paragraph =
                    line.top - last.top > 1.6 * std::max(line.height, last.height);
            }
            lines.push_back(line);
        } else if (space_after) {
            lines.back().text += ' ';
        }
        lines.back().text += utf8_of(word.text());
        lines.back().font_size = std::max(lines.back().font_size, word.get_font_size());
        space_after = word.has_space_after();
    }
    return lines;
}

// The size of most of the page's text.
double body_font_size(const std::vector<PdfLine>& lines) {
    std::map<long, std::size_t> sizes;
    for (const PdfLine& line : lines) {
        sizes[std::lround(line.font_size * 10)] += line.text.size();
    }
    long body = 0;
    std::size_t most = 0;
    for (const auto& [size, amount] : sizes) {
        if (amount > most) {
            body = size;
            most = amount;
        }
    }
    return static_cast<double>(body) / 10;
}

// The line without its digits: a running head or foot that numbers its page stays the same.
std::string without_digits(const std::string& line) {
    std::string shape;
    for (char c : line) {
        if (c < '0' || c > '9') {
            shape += c;
        }
    }
    return shape;
}

bool is_page_number(const std::string& line) {
    const std::string shape = without_digits(line);
    return shape.size() < line.size() && shape.find_first_not_of(" -–—.") == std::string::npos;
}

struct PageEdges {
    std::string head;  // the previous page's first line, without digits
    std::string foot;  // and its last
};

// Leaves out page numbers, and a first or last line that the page before had too.
void drop_running_lines(std::vector<PdfLine>& lines, PageEdges& edges) {
    if (lines.empty()) {
        return;
    }
    const std::string head = without_digits(lines.front().text);
    const std::string foot = without_digits(lines.back().text);
    if (lines.size() > 1 &&
        (is_page_number(lines.back().text) || (!foot.empty() && foot == edges.foot))) {
        lines.pop_back();
    }
    if (!lines.empty() &&
        (is_page_number(lines.front().text) || (!head.empty() && head == edges.head))) {
        lines.erase(lines.begin());
    }
    edges = {head, foot};
}

bool ends_sentence(const std::string& line) {
    constexpr std::string_view endings[] = {
        ".", "!", "?", ":", "\xE2\x80\xA6", "\xC2\xBB", "\"", "\xE2\x80\x9C", "\xE2\x80\x9D"};
    for (std::string_view ending : endings) {
        if (line.size() >= ending.size() &&
            line.compare(line.size() - ending.size(), ending.size(), ending) == 0) {
            return true;
        }
    }
    return false;
}

// A line in type well above the body's, standing alone, is a heading.
void mark_headings(std::vector<PdfLine>& lines) {
    const double body = body_font_size(lines);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const bool alone = k + 1 == lines.size() || lines[k + 1].opens_paragraph ||
                           lines[k + 1].font_size < lines[k].font_size;
        lines[k].heading = body > 0 && lines[k].font_size >= heading_size_share * body && alone;
    }
}

void add_page(BookBuilder& builder, std::vector<PdfLine>& lines) {
    mark_headings(lines);
    std::size_t longest = 0;
    for (const PdfLine& line : lines) {
        longest = std::max(longest, characters(line.text));
    }
    bool after_heading = false;
    for (const PdfLine& line : lines) {
        if (line.opens_paragraph || line.heading || after_heading) {
            end_book_paragraph(builder);
        }
        std::string& paragraph = builder.paragraph;
        if (!paragraph.empty() && paragraph.back() == '-') {
            paragraph.pop_back();  // a word hyphenated at the line's end
        } else {
            add_book_text(builder, " ", 1);
        }
        add_book_text(builder, line.text.data(), line.text.size());
        if (line.heading) {
            mark_book_heading(builder, 1);
        }
        after_heading = line.heading;
        const bool short_line =
            characters(line.text) < short_line_share * static_cast<double>(longest);
        if (short_line && ends_sentence(line.text)) {
            end_book_paragraph(builder);
        }
    }
}

bool file_too_large(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 &&
           static_cast<std::uint64_t>(status.st_size) > max_pdf_file_bytes;
}

}  // namespace

void read_pdf(const std::string& path, BookBuilder& builder) {
    poppler::set_debug_error_function(quiet, nullptr);
    if (file_too_large(path)) {
        refuse_book(builder, "it is larger than 512 MiB");
        return;
    }
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        refuse_book(builder, "it is no PDF document that can be read");
        return;
    }
    if (document->is_locked()) {
        refuse_book(builder, "it is locked with a password");
        return;
    }
    // Poppler gives no pages for a page tree that claims more pages than the file has objects.
    const int pages = document->pages();
    if (pages <= 0) {
        refuse_book(builder, "it has no pages that can be read");
        return;
    }
    if (pages > max_pdf_pages) {
        refuse_book(builder, "it has more than " + std::to_string(max_pdf_pages) + " pages");
        return;
    }
    builder.book.title = trimmed(utf8_of(document->info_key("Title")));
    builder.book.author = trimmed(utf8_of(document->info_key("Author")));
    PageEdges edges;
    for (int k = 0; k < pages && !book_refused(builder); ++k) {
        std::unique_ptr<poppler::page> page(document->create_page(k));
        if (!page) {
            continue;
        }
        std::vector<PdfLine> lines = page_lines(*page);
        drop_running_lines(lines, edges);
        add_page(builder, lines);
    }
    end_book_paragraph(builder);
}

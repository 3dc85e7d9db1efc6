/*
 * Splits an SSML message into pieces of plain text in one pass from left to right. read_ssml
 * copies the text before each '<' through append_decoded, then looks at the tag's name: a named
 * mark closes the current piece and opens the next, a break adds a space, and other tags add
 * nothing. Mark names are decoded by the same function as the text. Malformed input is never an
 * error; it is kept as written or dropped.
 */
#include "app/sd_kivo/ssml_text.h"

#include <cstdint>
#include <optional>

#include "platform/utf8.h"

namespace {

std::optional<char32_t> numeric_entity(std::string_view body) {
    int base = 10;
    if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    // Eight digits are the limit that keeps the sum below from overflowing: even FFFFFFFF just
    // fits in 32 bits.
    if (body.empty() || body.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : body) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    // Zero, the surrogates and values above 0x10FFFF are not characters that UTF-8 text may carry,
    // so such an entity is refused and its text stays as written.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

std::optional<char32_t> entity(std::string_view body) {
    if (body == "lt") return U'<';
    if (body == "gt") return U'>';
    if (body == "amp") return U'&';
    if (body == "quot") return U'"';
    if (body == "apos") return U'\'';
    if (!body.empty() && body[0] == '#') {
        return numeric_entity(body.substr(1));
    }
    return std::nullopt;
}

constexpr std::size_t longest_entity = 11;  // "&" and up to 9 more bytes before the ';'

// Text between tags with its entities decoded.
void append_decoded(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t amp = text.find('&', at);
        if (amp == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, amp - at));
        // No entity is longer than "&#x10FFFF;": the ';' is looked for that far only, so a
        // text of many '&' is read in one pass.
        const std::size_t semicolon = text.substr(amp, longest_entity).find(';');
        std::optional<char32_t> decoded;
        if (semicolon != std::string_view::npos) {
            // semicolon counts from the '&', not from the start of text. In "a&lt;b" amp is 1 and
            // semicolon 3, so the body is the 2 bytes "lt" and reading goes on at 5, the "b".
            // Decoded output is not read again: "&amp;lt;" gives "&lt;".
            decoded = entity(text.substr(amp + 1, semicolon - 1));
        }
        if (decoded) {
            append_utf8(out, *decoded);
            at = amp + semicolon + 1;
        } else {
            // Only the '&' is passed over, so an entity that follows closely is still found:
            // "&x&lt;" gives "&x<".
            out += '&';
            at = amp + 1;
        }
    }
}

// Stopping at '/' makes "break/" read as "break", while a closing tag such as "/mark" has an empty
// name and so never acts as a mark.
std::string_view tag_name(std::string_view tag) {
    std::size_t end = 0;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '/' && tag[end] != '\t' &&
           tag[end] != '\n' && tag[end] != '\r') {
        ++end;
    }
    return tag.substr(0, end);
}

// The value of attribute name="..." (or '...') in a tag, decoded; nothing when absent.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    std::size_t at = tag_name(tag).size();
    while (at < tag.size()) {
        const std::size_t found = tag.find(name, at);
        if (found == std::string_view::npos) {
            return std::nullopt;
        }
        std::size_t p = found + name.size();
        // The name must follow white space, so that the end of a longer attribute name does not
        // match. In the tag mark name="a" the search starts at 4, finds the name at 5, the '=' at
        // 9 and the value between the quotes at 10 and 12.
        const bool starts_word = found > 0 && (tag[found - 1] == ' ' || tag[found - 1] == '\t' ||
                                               tag[found - 1] == '\n');
        while (p < tag.size() && tag[p] == ' ') ++p;
        if (starts_word && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && tag[p] == ' ') ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const std::size_t close = tag.find(tag[p], p + 1);
                if (close != std::string_view::npos) {
                    std::string value;
                    append_decoded(value, tag.substr(p + 1, close - p - 1));
                    return value;
                }
            }
            // A value without quotes, or without its closing quote, counts as absent.
            return std::nullopt;
        }
        at = found + name.size();
    }
    return std::nullopt;
}

}  // namespace

std::vector<MessagePiece> read_ssml(std::string_view ssml) {
    // There is a piece from the start, so back() is valid throughout, even for an empty message.
    std::vector<MessagePiece> pieces(1);
    std::size_t at = 0;
    while (at < ssml.size()) {
        const std::size_t open = ssml.find('<', at);
        // When no '<' is left, open is npos and the length is huge; substr cuts it to the rest of
        // the text.
        append_decoded(pieces.back().text, ssml.substr(at, open - at));
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = ssml.find('>', open);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view tag = ssml.substr(open + 1, close - open - 1);
        const std::string_view name = tag_name(tag);
        if (name == "mark") {
            std::optional<std::string> mark = attribute(tag, "name");
            // A mark without a name, or with an empty one, does not cut the text. Otherwise a<mark
            // name="m"/>b gives the pieces "a" with mark "m" and "b" without one; a mark at the
            // very end leaves an empty last piece.
            if (mark && !mark->empty()) {
                pieces.back().mark = *mark;
                pieces.emplace_back();
            }
        } else if (name == "break") {
            // The space keeps the words on both sides apart; with other tags the text on both
            // sides is joined directly.
            pieces.back().text += ' ';
        }
        at = close + 1;
    }
    return pieces;
}

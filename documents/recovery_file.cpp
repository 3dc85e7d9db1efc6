/*
 * Writes a recovery record as a header of named fields followed by the document text, and reads it
 * back. recovery_header ends with the length of the text, and write_recovery_file puts the text
 * and a closing newline after it. parse_recovery takes the fields through Reader in the order they
 * were written, so both sides must change together. A malformed field or leftover bytes give no
 * record at all rather than a partial one.
 */
#include "documents/recovery_file.h"

#include <charconv>

#include "documents/document_file.h"
#include "documents/file_io.h"

namespace {

// Version 2 adds "partial" and "mark"; a version 1 file still reads, without them.
constexpr std::string_view kMagic = "KIVO recovery 2\n";
// Must stay as long as kMagic, because parse_recovery skips kMagic.size() bytes for both versions.
constexpr std::string_view kFirstMagic = "KIVO recovery 1\n";
constexpr std::size_t kMaxTitleBytes = 1024;

// The length goes before the content, so the content may hold newlines itself: path "a.txt" is
// written as "path 5\na.txt\n".
void append_field(std::string& out, std::string_view name, std::string_view bytes) {
    out.append(name).append(" ").append(std::to_string(bytes.size())).append("\n");
    out.append(bytes).append("\n");
}

// Reads the fields in order, refusing anything malformed or out of bounds.
struct Reader {
    // The part not yet consumed. It and the views returned from it point into the caller's bytes,
    // which must outlive them.
    std::string_view rest;

    std::optional<std::string_view> line() {
        std::size_t end = rest.find('\n');
        // A last line without its newline counts as cut off and is refused.
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view found = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return found;
    }

    // The line must be the name, one space and a number that fills the rest: "caret 12" gives 12,
    // while "caret 12x" and "caret " are refused. A minus sign is accepted, so callers check the
    // range.
    std::optional<std::int64_t> number(std::string_view name) {
        std::optional<std::string_view> found = line();
        if (!found || found->substr(0, name.size() + 1) != std::string(name) + " ") {
            return std::nullopt;
        }
        std::string_view digits = found->substr(name.size() + 1);
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc{} || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::string_view> bytes(std::string_view name, std::size_t limit) {
        std::optional<std::int64_t> length = number(name);
        // The order matters: the sign is checked before the casts, and the size of rest before it
        // is indexed. A length of 5 needs at least 6 bytes left, with the newline at index 5.
        if (!length || *length < 0 || static_cast<std::uint64_t>(*length) > limit ||
            rest.size() < static_cast<std::size_t>(*length) + 1 ||
            rest[static_cast<std::size_t>(*length)] != '\n') {
            return std::nullopt;
        }
        std::string_view found = rest.substr(0, static_cast<std::size_t>(*length));
        rest.remove_prefix(found.size() + 1);
        return found;
    }
};

}  // namespace

// Stops after the text's length; the text itself is left to the caller, which saves copying it
// into the header.
std::string recovery_header(const RecoveryRecord& record) {
    std::string out(kMagic);
    out += "code " + std::to_string(record.text_code) + "\n";
    out += std::string("opened ") + (record.opened ? "1" : "0") + "\n";
    out += "caret " + std::to_string(record.caret) + "\n";
    out += std::string("utf8 ") + (record.utf8 ? "1" : "0") + "\n";
    out += std::string("partial ") + (record.shown_in_part ? "1" : "0") + "\n";
    out += std::string("mark ") + (record.byte_order_mark ? "1" : "0") + "\n";
    append_field(out, "path", record.path);
    append_field(out, "title", record.title);
    out += "text " + std::to_string(record.text.size()) + "\n";
    return out;
}

std::optional<RecoveryRecord> parse_recovery(std::string_view bytes) {
    bool second = bytes.starts_with(kMagic);
    if (!second && !bytes.starts_with(kFirstMagic)) {
        return std::nullopt;
    }
    Reader reader{bytes.substr(kMagic.size())};
    std::optional<std::int64_t> code = reader.number("code");
    std::optional<std::int64_t> opened = reader.number("opened");
    std::optional<std::int64_t> caret = reader.number("caret");
    std::optional<std::int64_t> utf8 = reader.number("utf8");
    // A version 1 file has no such lines, so both flags become 0, which passes is_flag and ends up
    // as false.
    std::optional<std::int64_t> partial = second ? reader.number("partial") : 0;
    std::optional<std::int64_t> mark = second ? reader.number("mark") : 0;
    auto is_flag = [](std::optional<std::int64_t> value) {
        return value && (*value == 0 || *value == 1);
    };
    // Presence is tested before a value is dereferenced. The code must fit 32 bits for the cast to
    // TextCode below, and the caret must lie between 0 and kMaxDocumentBytes.
    if (!code || !caret || !is_flag(opened) || !is_flag(utf8) || !is_flag(partial) ||
        !is_flag(mark) || *code < INT32_MIN || *code > INT32_MAX || *caret < 0 ||
        *caret > static_cast<std::int64_t>(kMaxDocumentBytes)) {
        return std::nullopt;
    }
    std::optional<std::string_view> path = reader.bytes("path", kMaxPathBytes);
    // Title is read only after a good path, and text only after a good title, so a failure carries
    // through to the check on text.
    std::optional<std::string_view> title =
        path ? reader.bytes("title", kMaxTitleBytes) : std::nullopt;
    // A UTF-8 text may take up to four bytes a character.
    std::size_t text_limit = (*utf8 == 1 ? 4 : 1) * (kMaxDocumentBytes - 1);
    std::optional<std::string_view> text = title ? reader.bytes("text", text_limit) : std::nullopt;
    // The text's closing newline must be the last byte of the file.
    if (!text || !reader.rest.empty()) {
        return std::nullopt;
    }
    RecoveryRecord record;
    record.path = *path;
    record.title = *title;
    record.text_code = static_cast<TextCode>(*code);
    record.opened = *opened == 1;
    record.caret = static_cast<std::int32_t>(*caret);
    record.utf8 = *utf8 == 1;
    record.shown_in_part = *partial == 1;
    record.byte_order_mark = *mark == 1;
    record.text = *text;
    return record;
}

// The chain stops at the first failure, so the commit is reached only after the header, the text
// and the final newline are written. Mode 0600 leaves the file readable and writable by its owner
// alone.
bool write_recovery_file(const std::string& file, const RecoveryRecord& record) {
    FileReplacement replacement;
    return begin_file_replacement(replacement, file, 0600) &&
           set_file_replacement_mode(replacement, 0600) &&
           write_all_bytes(replacement.fd, recovery_header(record)) &&
           write_all_bytes(replacement.fd, record.text) && write_all_bytes(replacement.fd, "\n") &&
           commit_file_replacement(replacement);
}

std::optional<RecoveryRecord> read_recovery_file(const std::string& file) {
    std::string bytes;
    // Four bytes a character cover the largest UTF-8 text, and the extra 64 KiB leave room for the
    // header with its path and title.
    if (!read_own_regular_file(file, 4 * kMaxDocumentBytes + 64 * 1024, bytes)) {
        return std::nullopt;
    }
    return parse_recovery(bytes);
}

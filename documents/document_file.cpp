#include "documents/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "documents/file_io.h"
#include "documents/mik_conversion.h"
#include "documents/text_mode_reading.h"
#include "platform/cp1251.h"
#include "platform/utf8.h"

namespace {

// True when something was cut.
bool cut_at_zero_byte(std::string& text) {
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
        return true;
    }
    return false;
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::uint64_t utf8_characters(std::string_view text) {
    return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

constexpr std::uint64_t kMaxUtf8DocumentBytes = 4 * kMaxDocumentBytes + 3;  // and a mark

}  // namespace

TextCode detect_text_code(std::string_view bytes, TextCode code) {
    if (bytes.starts_with(utf8_byte_order_mark)) {
        // A mark before bytes that are no UTF-8 promises nothing: read as UTF-8 they would be
        // replaced on screen and lost on saving, read as Windows-1251 they all stay.
        return is_valid_utf8(bytes) ? kTextCodeUtf8 : kTextCodeCp1251;
    }
    bool multi_byte = std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    bool utf8 = (multi_byte || code == kTextCodeUtf8) && is_valid_utf8(bytes);
    return utf8 ? kTextCodeUtf8 : kTextCodeCp1251;
}

std::string system_path(std::string_view path) {
    return cp1251_to_utf8(path);
}

DocumentRead read_document_file(std::string_view path, TextCode code) {
    DocumentRead out{DocumentReadResult::refused, {}};
    if (path.size() > kMaxPathBytes || path.find('\0') != std::string_view::npos) {
        return out;
    }
    std::string name = system_path(path);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        out.result = DocumentReadResult::no_file;
        return out;
    }
    bool mik = code == kTextCodeMik;
    const std::uint64_t limit = mik ? kMaxDocumentBytes : kMaxUtf8DocumentBytes;
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit) {
        return out;
    }
    if (mik && info.st_size == 0) {
        return out;
    }
    if (!read_regular_file(name, limit + 1, out.text)) {
        out.text.clear();
        out.result = mik ? DocumentReadResult::refused : DocumentReadResult::unreadable;
        return out;
    }
    if (mik) {
        apply_text_mode(out.text);
        convert_mik_to_cp1251(out.text);
        out.code = kTextCodeMik;
    } else {
        out.code = detect_text_code(out.text, code);
        out.byte_order_mark =
            out.code == kTextCodeUtf8 && out.text.starts_with(utf8_byte_order_mark);
        if (out.byte_order_mark) {
            out.text.erase(0, utf8_byte_order_mark.size());
        }
    }
    // The whole file counts, also what a zero byte hides: saving keeps only what is shown.
    const std::uint64_t characters =
        out.code == kTextCodeUtf8 ? utf8_characters(out.text) : out.text.size();
    if (characters > kMaxDocumentBytes) {
        out.text.clear();
        return out;  // refused: more than the editor could hold
    }
    out.cut_at_zero = cut_at_zero_byte(out.text);
    out.result = DocumentReadResult::read;
    return out;
}

/*
 * Streams the edit control's text into a ReplacementFile, as UTF-8 or as the single-byte text the
 * control holds. write_document_file begins the replacement, and write_document_text fills and
 * finishes it.
 */
#include "documents/document_writing.h"

#include <cerrno>
#include <string>

#include "documents/line_ends.h"
#include "documents/replacement_file.h"
#include "platform/edit_control.h"
#include "platform/utf8.h"

namespace {

bool write_document_text(ReplacementFile& file, const EditControl& edit, TextCode code,
                         bool byte_order_mark) {
    if (code == kTextCodeUtf8) {
        if (byte_order_mark) {
            write_replacement_chunk(file, utf8_byte_order_mark.data(), utf8_byte_order_mark.size());
        }
        // A negative count is refused before the cast, which would turn it into a huge length.
        edit.stream_out_utf8([&file](const char* bytes, std::int32_t count) {
            return count >= 0 &&
                   write_replacement_chunk(file, bytes, static_cast<std::size_t>(count));
        });
        return finish_replacement(file);
    }
    const bool dos_line_ends = code == kTextCodeMik;
    // Both variables live outside the callback: previous must survive from one chunk to the next,
    // and converted reuses its storage.
    char previous = '\0';
    std::string converted;
    edit.stream_out([&](const char* bytes, std::int32_t count) {
        if (count < 0) {
            return false;
        }
        const std::string_view chunk(bytes, static_cast<std::size_t>(count));
        if (!dos_line_ends) {
            return write_replacement_chunk(file, chunk.data(), chunk.size());
        }
        converted.clear();
        append_with_dos_line_ends(converted, chunk, previous);
        return write_replacement_chunk(file, converted.data(), converted.size());
    });
    return finish_replacement(file);
}

}  // namespace

bool write_document_file(const EditControl& edit, std::string_view path, TextCode code,
                         bool byte_order_mark) {
    ReplacementFile file;
    if (path.size() > kMaxPathBytes) {
        // No replacement has begun yet, so file.error has nothing to report and errno is set here.
        errno = ENAMETOOLONG;
        return false;
    }
    bool written =
        begin_replacement(file, path) && write_document_text(file, edit, code, byte_order_mark);
    // Runs after success too, so errno is worth reading only when the result is false.
    errno = file.error;
    return written;
}

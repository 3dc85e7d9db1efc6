#pragma once
// The recovery file: the unsaved text of an editor with everything needed to show it again
// as it was (the document's path and title, its text code, the caret), kept under the user's
// state folder so that neither closing nor a crash loses what was typed.
//
// Layout: the line "KIVO recovery 2", then "code N", "opened 0|1", "caret N", "utf8 0|1",
// "partial 0|1", "mark 0|1", each on a line of its own, then the path, the title and the text, each
// as a line "path|title|text LENGTH" followed by exactly LENGTH bytes and a line end. The path and
// the title are Windows-1251 bytes; the text is too, unless utf8 says it is UTF-8 (a text holding
// characters that Windows-1251 lacks).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "documents/document_state.h"

struct RecoveryRecord {
    std::string path;   // the document's current path
    std::string title;  // the window title, without the mark of unsaved changes
    TextCode text_code = kTextCodeCp1251;
    bool opened = false;
    std::int32_t caret = 0;
    bool utf8 = false;
    // What the document knew of its file: the text stops at a zero byte the file goes on after
    // (so a save asks first), and the UTF-8 file began with a byte-order mark.
    bool shown_in_part = false;
    bool byte_order_mark = false;
    std::string text;
};

// The header: every line before the text's bytes.
std::string recovery_header(const RecoveryRecord& record);
// Nothing when the bytes are not a whole recovery file, or a field exceeds its bound (the
// path kMaxPathBytes, the title 1,024 bytes, the text the editor's limit).
std::optional<RecoveryRecord> parse_recovery(std::string_view bytes);

// Writes a new file beside `file` (a file-system name), readable by the user alone, and renames
// it over `file` once it is on disk, so that an interrupted write leaves the previous recovery
// whole.
bool write_recovery_file(const std::string& file, const RecoveryRecord& record);
// Only a regular file of the user's own, not reached through a link, is read: a recovery is
// shown and then saved where its path says.
std::optional<RecoveryRecord> read_recovery_file(const std::string& file);

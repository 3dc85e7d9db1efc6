/*
 * Saves the editor's text over a file through a replacement. write_document_file begins it, the
 * edit control hands its text in chunks to stream_out_chunk with a DocumentWriting as the cookie,
 * and finish_replacement decides whether the save counts. Path, title and modified mark change
 * only after that. save_document uses current_path for an opened document and the save-as dialog
 * otherwise.
 */
#include "documents/document_saving.h"

#include <string>

#include "documents/document_opening.h"
#include "documents/document_state.h"
#include "documents/file_dialog.h"
#include "documents/line_ends.h"
#include "documents/replacement_file.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/gui_globals.h"

namespace {

struct DocumentWriting {
    ReplacementFile file;
    bool dos_line_ends = false;  // a MIK document goes back with CR LF, as DOS keeps it
    // Carries the last byte over to the next chunk, so a CR LF split between two chunks does not
    // gain a second CR.
    char previous = '\0';
    std::string converted;
};

}  // namespace

// On success written gets the count of bytes taken from the editor, not of those put in the file:
// "a\nb" from a MIK document writes 4 bytes and reports 3. A failure reports 0 bytes and returns
// 1.
std::int32_t stream_out_chunk(void* cookie, const char* bytes, std::int32_t count,
                              std::int32_t* written) {
    auto& writing = *static_cast<DocumentWriting*>(cookie);
    bool ok = count >= 0;
    if (ok && writing.dos_line_ends) {
        writing.converted.clear();
        append_with_dos_line_ends(writing.converted,
                                  std::string_view(bytes, static_cast<std::size_t>(count)),
                                  writing.previous);
        ok = write_replacement_chunk(writing.file, writing.converted.data(),
                                     writing.converted.size());
    } else if (ok) {
        ok = write_replacement_chunk(writing.file, bytes, static_cast<std::size_t>(count));
    }
    *written = ok ? count : 0;
    return ok ? 0 : 1;
}

bool write_document_file(const char* path) {
    // save_document passes current_path itself, and set_current_path must not copy that buffer
    // onto itself.
    std::string name = path;
    DocumentWriting writing;
    writing.dos_line_ends = document_state.text_code == kTextCodeMik;
    // The replacement is begun last, so a missing editor or a path over 254 bytes leaves nothing
    // started.
    if (!edit_control || name.size() > kMaxPathBytes || !begin_replacement(writing.file, name)) {
        return false;
    }
    EditStream stream{&writing, 0, stream_out_chunk};
    edit_control->stream_out(stream);
    if (!finish_replacement(writing.file)) {
        return false;
    }
    set_current_path(document_state, name);
    set_document_title(name.c_str());
    edit_control->set_modified(false);
    return true;
}

void show_save_failure(MainWindow* owner) {
    show_message_box(owner, "Не мога да го запиша!"_cp1251, "Неуспех!"_cp1251);
}

void save_document() {
    if (!document_state.opened) {
        run_file_dialog(main_window, FileDialogMode::save_as);
        return;
    }
    // Unlike a silent failure, the box keeps the user from closing the editor believing the
    // text is saved.
    if (!write_document_file(document_state.current_path)) {
        show_save_failure(main_window);
    }
}

void save_as_document() {
    run_file_dialog(main_window, FileDialogMode::save_as);
}

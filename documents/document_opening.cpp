/*
 * Loads document files into the edit control and keeps document_state and the window title in step
 * with them. A path and text code go to read_document_file, and show_document_read turns the
 * result into editor text, title, current path and code. open_document and reload_document take
 * the code from document_state, while open_document_as is told which one to use. An opening
 * touches the text on screen only after its read has succeeded.
 */
#include "documents/document_opening.h"

#include "documents/document_file.h"
#include "documents/file_dialog.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"
#include "platform/status_bar.h"

namespace {

bool set_editor_text(const char* text) {
    return edit_control && edit_control->set_text(text);
}

// Shows what read_document_file delivered and records where it came from.
bool show_document_read(const std::string& path, const DocumentRead& read, TextCode code) {
    // An unreadable file marks the state as not opened and puts the code back to 1251. Other
    // results that are not a read leave the state as it was.
    if (read.result == DocumentReadResult::unreadable) {
        document_state.opened = false;
        document_state.text_code = kTextCodeCp1251;
    }
    if (read.result != DocumentReadResult::read) {
        return false;
    }
    // For MIK the editor is emptied first, and opened then records whether it accepted the new
    // text.
    if (code == kTextCodeMik) {
        set_editor_text(nullptr);
        bool accepted = set_editor_text(read.text.c_str());
        set_current_path(document_state, path);
        set_document_title(path.c_str());
        document_state.opened = accepted;
        document_state.text_code = kTextCodeMik;
        return true;
    }
    if (set_editor_text(read.text.c_str())) {
        set_document_title(path.c_str());
    }
    document_state.opened = true;
    set_current_path(document_state, path);
    document_state.text_code = kTextCodeCp1251;
    return true;
}

}  // namespace

bool open_document_as(const char* path, TextCode code) {
    // A copy, since path may be current_path itself, which the opening rewrites.
    std::string name = path;
    return show_document_read(name, read_document_file(name, code), code);
}

bool open_document(const char* path) {
    // Only MIK carries over to the next opening. Any other code, the initial 0 included, reads as
    // 1251.
    if (document_state.text_code == kTextCodeMik) {
        return open_mik_document(path);
    }
    return open_document_as(path, kTextCodeCp1251);
}

bool open_mik_document(const char* path) {
    return open_document_as(path, kTextCodeMik);
}

void set_document_title(const char* path) {
    if (main_window) {
        std::string title = std::string(base_caption) + " [" + path + "]";
        main_window->set_title(title.c_str());
    }
}

void new_document() {
    // A successful clearing makes opened false, so the next save_document runs the save-as dialog
    // instead of writing over current_path, which still holds the old path.
    document_state.opened = !set_editor_text(nullptr);
    set_document_title("Безимен"_cp1251);
    if (status_bar) {
        status_bar->set_text(status_part_simple, "Нов свитък"_cp1251);
    }
}

void open_document_command(TextCode code) {
    // Stored before the dialog runs, so that an open_document call made from then on reads by this
    // code.
    document_state.text_code = code;
    run_file_dialog(main_window, FileDialogMode::open);
}

void reload_document() {
    if (document_state.opened) {
        open_document(document_state.current_path);
        return;
    }
    show_message_box(nullptr, "Не е отварян свитък!"_cp1251, "Как да презаредя?!"_cp1251);
}

void open_dropped_files(const std::vector<std::string>& files) {
    if (files.empty()) {
        return;
    }
    // When several files are dropped, the last one is opened and the others are ignored.
    const std::string& name = files.back();
    TextCode code = document_state.text_code == kTextCodeMik ? kTextCodeMik : kTextCodeCp1251;
    // Read first: a file that cannot be opened must not cost the user the text on screen.
    DocumentRead read = read_document_file(name, code);
    if (read.result != DocumentReadResult::read) {
        return;
    }
    // This value of opened is short-lived: show_document_read sets it again, since the read is
    // known to have succeeded.
    document_state.opened = !set_editor_text(nullptr);
    show_document_read(name, read, code);
}

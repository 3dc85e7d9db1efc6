#include "documents/document_commands.h"

#include <cstring>

#include "documents/document_file.h"
#include "documents/document_writing.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"

namespace {

bool set_editor_text(DocumentSession& session, const char* text) {
    return session.edit_control != nullptr && session.edit_control->set_text(text);
}

// Shows what read_document_file delivered and records where it came from.
bool show_document_read(DocumentSession& session, const std::string& path, const DocumentRead& read,
                        TextCode code) {
    DocumentState& document = session.document;
    if (read.result == DocumentReadResult::unreadable) {
        document.opened = false;
        document.text_code = kTextCodeCp1251;
    }
    if (read.result != DocumentReadResult::read) {
        return false;
    }
    document.shown_in_part = read.cut_at_zero;
    if (read.cut_at_zero) {
        show_message_box(session.main_window,
                         "Файлът съдържа нулев байт: текстът след него не е показан."_cp1251,
                         "Внимание!"_cp1251);
    }
    if (code == kTextCodeMik) {
        set_editor_text(session, nullptr);
        bool accepted = set_editor_text(session, read.text.c_str());
        set_current_path(document, path);
        set_document_title(session, path.c_str());
        document.opened = accepted;
        document.text_code = kTextCodeMik;
        return true;
    }
    if (set_editor_text(session, read.text.c_str())) {
        set_document_title(session, path.c_str());
    }
    document.opened = true;
    set_current_path(document, path);
    document.text_code = kTextCodeCp1251;
    return true;
}

void show_save_failure(MainWindow* owner) {
    show_message_box(owner, "Не мога да го запиша!"_cp1251, "Неуспех!"_cp1251);
}

bool acts_on(TextCode code) {
    return code == kTextCodeCp1251 || code == kTextCodeMik;
}

// Before a command replaces the text: while it has unsaved changes, asks whether to save them.
// True when the command may go on: nothing was unsaved, the changes were saved ("Да", through
// the save dialog when the document has no file), or the user chose to drop them ("Не").
bool may_replace_text(DocumentSession& session) {
    EditControl* edit = session.edit_control;
    if (edit == nullptr || !edit->modified()) {
        return true;
    }
    switch (ask_question(session.main_window,
                         "Текстът има незаписани промени. Да ги запиша ли?"_cp1251,
                         "Незаписани промени"_cp1251)) {
        case QuestionAnswer::yes:
            save_document(session);
            // A save that failed (its box said so) or was cancelled leaves the text unsaved.
            return !edit->modified();
        case QuestionAnswer::no:
            return true;
        case QuestionAnswer::cancel:
            break;
    }
    return false;
}

}  // namespace

bool open_document_as(DocumentSession& session, const char* path, TextCode code) {
    // A copy, since path may be current_path itself, which the opening rewrites.
    std::string name = path;
    return show_document_read(session, name, read_document_file(name, code), code);
}

bool open_document(DocumentSession& session, const char* path) {
    const TextCode code =
        session.document.text_code == kTextCodeMik ? kTextCodeMik : kTextCodeCp1251;
    return open_document_as(session, path, code);
}

bool save_document_to(DocumentSession& session, const char* path) {
    std::string name = path;
    EditControl* edit = session.edit_control;
    if (edit == nullptr || !write_document_file(*edit, name, session.document.text_code)) {
        return false;
    }
    set_current_path(session.document, name);
    set_document_title(session, name.c_str());
    edit->set_modified(false);
    session.document.shown_in_part = false;
    ++session.saves;
    return true;
}

void set_document_title(DocumentSession& session, const char* path) {
    if (session.main_window != nullptr) {
        std::string title = std::string(base_caption) + " [" + path + "]";
        session.main_window->set_title(title.c_str());
    }
}

bool run_document_dialog(DocumentSession& session, FileDialogMode mode) {
    MainWindow* owner = session.main_window;
    std::optional<FileDialogChoice> choice = run_file_dialog(owner, mode, session.file_dialog);
    if (!choice) {
        return true;
    }
    const char* path = choice->path.c_str();
    if (mode == FileDialogMode::open) {
        if (!open_document(session, path)) {
            show_message_box(owner, "Свитъкът не може да бъде отворен."_cp1251, "Грешка!"_cp1251);
            return false;
        }
    } else if (!save_document_to(session, path)) {
        remember_filter(session.file_dialog, *choice);
        show_save_failure(owner);
        return false;
    }
    add_recent_document(session, path);
    remember_filter(session.file_dialog, *choice);
    return true;
}

void new_document(DocumentSession& session) {
    if (!may_replace_text(session)) {
        return;
    }
    session.document.opened = !set_editor_text(session, nullptr);
    session.document.shown_in_part = false;
    set_document_title(session, "Безимен"_cp1251);
}

void open_document_command(DocumentSession& session, TextCode code) {
    if (!may_replace_text(session)) {
        return;
    }
    session.document.text_code = code;
    run_document_dialog(session, FileDialogMode::open);
}

// Why a document cannot be read again, in the words of the reload's box.
const char* reload_failure(DocumentReadResult result) {
    switch (result) {
        case DocumentReadResult::no_file:
            return "Файлът вече го няма."_cp1251;
        case DocumentReadResult::refused:
            return "Файлът е твърде голям (над 10 500 000 знака) или е празен MIK файл."_cp1251;
        default:
            return "Файлът не може да бъде прочетен."_cp1251;
    }
}

void reload_document(DocumentSession& session) {
    if (!session.document.opened) {
        show_message_box(nullptr, "Не е отварян свитък!"_cp1251, "Как да презаредя?!"_cp1251);
        return;
    }
    if (!may_replace_text(session)) {
        return;
    }
    const std::string name = session.document.current_path;
    const TextCode code =
        session.document.text_code == kTextCodeMik ? kTextCodeMik : kTextCodeCp1251;
    const DocumentRead read = read_document_file(name, code);
    if (!show_document_read(session, name, read, code)) {
        show_message_box(session.main_window, reload_failure(read.result),
                         "Как да презаредя?!"_cp1251);
    }
}

void save_document(DocumentSession& session) {
    if (!session.document.opened) {
        run_document_dialog(session, FileDialogMode::save_as);
        return;
    }
    if (session.document.shown_in_part &&
        ask_question(session.main_window,
                     "Файлът съдържа текст след нулев байт, който не е показан. Записът ще го "
                     "замени с показания текст. Да запиша ли?"_cp1251,
                     "Запис"_cp1251) != QuestionAnswer::yes) {
        return;
    }
    // Unlike a silent failure, the box keeps the user from closing the editor believing the
    // text is saved.
    if (!save_document_to(session, session.document.current_path)) {
        show_save_failure(session.main_window);
    }
}

void save_as_document(DocumentSession& session) {
    run_document_dialog(session, FileDialogMode::save_as);
}

void open_dropped_files(DocumentSession& session, const std::vector<std::string>& files) {
    if (files.empty()) {
        return;
    }
    const std::string& name = files.back();
    TextCode code = session.document.text_code == kTextCodeMik ? kTextCodeMik : kTextCodeCp1251;
    // Read first: a file that cannot be opened must not cost the user the text on screen.
    DocumentRead read = read_document_file(name, code);
    if (read.result != DocumentReadResult::read || !may_replace_text(session)) {
        return;
    }
    session.document.opened = !set_editor_text(session, nullptr);
    show_document_read(session, name, read, code);
}

void add_recent_document(DocumentSession& session, const char* path) {
    int n = fill_next_recent_slot(session.recent, path, session.document.text_code);
    if (n < 0 || session.main_window == nullptr) {
        return;
    }
    auto command = static_cast<std::uint16_t>(command_id::first_recent_document + n);
    const char* label = session.recent.recent_slots[n].path;
    // A reused slot keeps one item, showing the path its command now opens.
    if (session.main_window->set_menu_item_label(command, label) || is_placeholder_path(label)) {
        return;
    }
    session.main_window->insert_menu_item(recent_item_anchor(n), command, label);
}

void open_last_document(DocumentSession& session) {
    if (acts_on(session.document.text_code) && may_replace_text(session)) {
        const char* last = session.last_document_path;
        std::string path(last, strnlen(last, sizeof session.last_document_path));
        open_document(session, path.c_str());
    }
}

void open_recent_document(DocumentSession& session, int command) {
    int n = recent_slot_of_command(command);
    if (n < 0 || !acts_on(session.recent.recent_slots[n].text_code) || !may_replace_text(session)) {
        return;
    }
    // Each entry reads with the code its document was opened or saved with.
    const RecentSlot& slot = session.recent.recent_slots[n];
    open_document_as(session, slot.path, slot.text_code);
}

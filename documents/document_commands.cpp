#include "documents/document_commands.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "documents/document_file.h"
#include "documents/document_writing.h"
#include "documents/interrupted_save.h"
#include "documents/write_failure.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"

namespace {

bool set_editor_text(DocumentSession& session, const char* text) {
    return session.edit_control != nullptr && session.edit_control->set_text(text);
}

bool show_read_text(DocumentSession& session, const DocumentRead& read) {
    if (read.code == kTextCodeUtf8) {
        return session.edit_control != nullptr && session.edit_control->set_unicode_text(read.text);
    }
    return set_editor_text(session, read.text.c_str());
}

// The file as the text now stands for it; the window watches it for changes from outside.
void remember_file_on_disk(DocumentSession& session, const std::string& path) {
    std::string name = system_path(path);
    session.document.on_disk = file_identity(name);
    session.document.noticed = session.document.on_disk;
    if (session.main_window != nullptr) {
        session.main_window->watch_file(name);
    }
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
        bool accepted = show_read_text(session, read);
        set_current_path(document, path);
        set_document_title(session, path.c_str());
        document.opened = accepted;
        document.text_code = kTextCodeMik;
        remember_file_on_disk(session, path);
        return true;
    }
    if (show_read_text(session, read)) {
        set_document_title(session, path.c_str());
    }
    document.opened = true;
    set_current_path(document, path);
    document.text_code = read.code;
    document.byte_order_mark = read.byte_order_mark;
    remember_file_on_disk(session, path);
    return true;
}

// The reason tells a full disk from a folder the user may not write in.
void show_save_failure(const DocumentSession& session) {
    std::string text = "Не мога да го запиша: "_cp1251 +
                       std::string(write_failure_reason(session.save_error)) + "!";
    show_message_box(session.main_window, text.c_str(), "Неуспех!"_cp1251);
}

bool acts_on(TextCode code) {
    return code == kTextCodeCp1251 || code == kTextCodeMik || code == kTextCodeUtf8;
}

// MIK reads as MIK; any other code looks for UTF-8, the UTF-8 code keeping a document UTF-8
// even while it holds ASCII only.
TextCode reading_code(TextCode current) {
    return current == kTextCodeMik || current == kTextCodeUtf8 ? current : kTextCodeCp1251;
}

// "1 знак", "5 знака".
std::string characters(std::int32_t count) {
    return std::to_string(count) + (count == 1 ? " знак"_cp1251 : " знака"_cp1251);
}

// The code a save writes in: the one asked for, unless Windows-1251 would lose characters and
// the user takes UTF-8 instead ("Да") or keeps the loss ("Не"); nothing after "Отказ".
std::optional<TextCode> confirm_saving_code(DocumentSession& session, TextCode wanted) {
    EditControl* edit = session.edit_control;
    if (wanted == kTextCodeUtf8 || edit == nullptr || edit->unstorable_count() == 0) {
        return wanted;
    }
    std::string text = "Windows-1251 не може да запише "_cp1251 +
                       characters(edit->unstorable_count()) +
                       " от текста: те ще станат \"?\".\nДа запиша ли свитъка в UTF-8?"_cp1251;
    switch (ask_question(session.main_window, text.c_str(), "Запис"_cp1251)) {
        case QuestionAnswer::yes:
            return kTextCodeUtf8;
        case QuestionAnswer::no:
            return wanted;
        case QuestionAnswer::cancel:
            break;
    }
    return std::nullopt;
}

enum class SaveOutcome : std::uint8_t { saved, failed, cancelled };

SaveOutcome save_after_question(DocumentSession& session, const char* path, TextCode wanted) {
    std::optional<TextCode> code = confirm_saving_code(session, wanted);
    if (!code) {
        return SaveOutcome::cancelled;
    }
    return save_document_to(session, path, *code) ? SaveOutcome::saved : SaveOutcome::failed;
}

// Where the file dialogs start: the current document's folder, else the working directory
// (the folder the editor was started from).
FileDialogPlace dialog_place(const DocumentSession& session, FileDialogMode mode) {
    FileDialogPlace place;
    std::string_view current = session.document.current_path;
    std::size_t slash = current.rfind('/');
    if (!is_placeholder_path(session.document.current_path) && slash != std::string_view::npos) {
        place.folder = current.substr(0, slash == 0 ? 1 : slash);
    }
    place.offer_encoding = mode == FileDialogMode::save_as;
    place.utf8 = session.document.text_code == kTextCodeUtf8;
    return place;
}

}  // namespace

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

bool open_document_as(DocumentSession& session, const char* path, TextCode code) {
    // A copy, since path may be current_path itself, which the opening rewrites.
    std::string name = path;
    offer_interrupted_backup(session.main_window, name.c_str());
    return show_document_read(session, name, read_document_file(name, code), code);
}

bool open_document(DocumentSession& session, const char* path) {
    return open_document_as(session, path, reading_code(session.document.text_code));
}

namespace {

// After a Windows-1251 save that turned characters into '?', the window shows what the file
// holds, the caret, selection and scrolling kept: a text that looked saved whole but was not
// would be lost at the next opening without a word.
void show_what_was_written(EditControl& edit) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(edit.text_length()));
    edit.stream_out([&bytes](const char* chunk, std::int32_t count) {
        bytes.append(chunk, static_cast<std::size_t>(count));
        return true;
    });
    const EditSelection selection = edit.selection();
    const std::int32_t first_line = edit.first_visible_line();
    edit.set_text(bytes.c_str());
    edit.set_selection(selection.start, selection.end);
    edit.scroll_by(0, first_line - edit.first_visible_line());
}

}  // namespace

bool save_document_to(DocumentSession& session, const char* path, TextCode code) {
    std::string name = path;
    EditControl* edit = session.edit_control;
    DocumentState& document = session.document;
    // A UTF-8 document keeps its mark; one that becomes UTF-8 gets none, as editors write it.
    bool mark = document.text_code == kTextCodeUtf8 && document.byte_order_mark;
    if (edit == nullptr || !write_document_file(*edit, name, code, mark)) {
        session.save_error = edit != nullptr ? errno : EIO;
        return false;
    }
    if (code != kTextCodeUtf8 && edit->unstorable_count() > 0) {
        show_what_was_written(*edit);
    }
    // A MIK document stays MIK when it is saved as such; UTF-8 and Windows-1251 follow the file.
    if (code == kTextCodeUtf8 || document.text_code == kTextCodeUtf8) {
        document.text_code = code;
        document.byte_order_mark = mark && code == kTextCodeUtf8;
    }
    set_current_path(document, name);
    remember_file_on_disk(session, name);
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
    std::optional<FileDialogChoice> choice =
        run_file_dialog(owner, mode, session.file_dialog, dialog_place(session, mode));
    if (!choice) {
        return true;
    }
    const char* path = choice->path.c_str();
    if (mode == FileDialogMode::open) {
        if (!open_chosen_document(session, path)) {
            return false;
        }
        remember_filter(session.file_dialog, *choice);
        return true;
    }
    TextCode wanted = choice->utf8                                 ? kTextCodeUtf8
                      : session.document.text_code == kTextCodeMik ? kTextCodeMik
                                                                   : kTextCodeCp1251;
    SaveOutcome saved = save_after_question(session, path, wanted);
    if (saved == SaveOutcome::cancelled) {
        return true;
    }
    remember_filter(session.file_dialog, *choice);
    if (saved == SaveOutcome::failed) {
        show_save_failure(session);
        return false;
    }
    add_recent_document(session, path);
    return true;
}

bool open_chosen_document(DocumentSession& session, const char* path) {
    if (!open_document(session, path)) {
        show_message_box(session.main_window, "Свитъкът не може да бъде отворен."_cp1251,
                         "Грешка!"_cp1251);
        return false;
    }
    add_recent_document(session, path);
    return true;
}

void new_document(DocumentSession& session) {
    if (!may_replace_text(session)) {
        return;
    }
    session.document.opened = !set_editor_text(session, nullptr);
    session.document.shown_in_part = false;
    session.document.byte_order_mark = false;
    session.document.on_disk = {};
    if (session.main_window != nullptr) {
        session.main_window->watch_file("");
    }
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

namespace {

// Reads the document's file again in place of the text, asking nothing.
void reread_document(DocumentSession& session) {
    const std::string name = session.document.current_path;
    const TextCode code = reading_code(session.document.text_code);
    offer_interrupted_backup(session.main_window, name.c_str());
    const DocumentRead read = read_document_file(name, code);
    if (!show_document_read(session, name, read, code)) {
        show_message_box(session.main_window, reload_failure(read.result),
                         "Как да презаредя?!"_cp1251);
    }
}

// A file that is gone loses nothing by being written again.
bool changed_outside(const DocumentSession& session) {
    const FileIdentity& known = session.document.on_disk;
    FileIdentity now = file_identity(system_path(session.document.current_path));
    return known.known && now.known && now != known;
}

// Before Save writes over a file another program changed since the text was read or saved:
// "Да" writes over it, "Не" reads the file again instead, "Отказ" leaves both.
bool may_save_over_outside_change(DocumentSession& session) {
    if (!changed_outside(session)) {
        return true;
    }
    switch (ask_question(session.main_window,
                         "Файлът е променен извън КИВО, след като е отворен или записан.\nДа "
                         "запиша ли текста от КИВО върху промените? (\"Не\" презарежда файла, "
                         "\"Отказ\" не прави нищо.)"_cp1251,
                         "Запис"_cp1251)) {
        case QuestionAnswer::yes:
            return true;
        case QuestionAnswer::no:
            reread_document(session);
            break;
        case QuestionAnswer::cancel:
            break;
    }
    return false;
}

}  // namespace

void reload_document(DocumentSession& session) {
    if (!session.document.opened) {
        show_message_box(nullptr, "Не е отварян свитък!"_cp1251, "Как да презаредя?!"_cp1251);
        return;
    }
    if (may_replace_text(session)) {
        reread_document(session);
    }
}

void notice_outside_change(DocumentSession& session) {
    DocumentState& document = session.document;
    if (!document.opened || !document.on_disk.known || session.asking_about_change) {
        return;
    }
    FileIdentity now = file_identity(system_path(document.current_path));
    if (now == document.on_disk || now == document.noticed) {
        return;
    }
    document.noticed = now;
    // A text with changes of its own is asked about when it is saved.
    if (!now.known || session.edit_control == nullptr || session.edit_control->modified()) {
        return;
    }
    session.asking_about_change = true;
    QuestionAnswer answer = ask_question(session.main_window,
                                         "Файлът е променен извън КИВО. Да го презаредя ли?"_cp1251,
                                         "Промяна на файла"_cp1251);
    session.asking_about_change = false;
    if (answer == QuestionAnswer::yes) {
        reread_document(session);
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
    if (!may_save_over_outside_change(session)) {
        return;
    }
    // Unlike a silent failure, the box keeps the user from closing the editor believing the
    // text is saved.
    if (save_after_question(session, session.document.current_path,
                            session.document.text_code) == SaveOutcome::failed) {
        show_save_failure(session);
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
    TextCode code = reading_code(session.document.text_code);
    offer_interrupted_backup(session.main_window, name.c_str());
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

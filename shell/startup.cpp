#include "shell/startup.h"

#include <cstring>
#include <string>

#include "documents/book_opening.h"
#include "documents/interrupted_save.h"
#include "platform/application.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "resources/icons.h"
#include "shell/editor_state.h"
#include "shell/main_window_proc.h"
#include "shell/memory_file.h"
#include "shell/menu_bar.h"
#include "shell/unsaved_text.h"
#include "shell/voice_choices.h"
#include "shell/window_choices.h"

namespace {

// The file named on the command line opens as Open opens a chosen file; unsaved text an ended
// editor left waits meanwhile, for "Възстанови незаписания текст".
void open_start_file(EditorState& editor) {
    if (editor.start_file.empty()) {
        return;
    }
    if (is_book_file(editor.start_file.c_str())) {
        open_book_file(editor, editor.start_file.c_str());
        return;
    }
    editor.document.text_code = kTextCodeCp1251;
    open_chosen_document(editor, editor.start_file.c_str());
}

// A save in place that the last run could not finish is told at the start, for the last
// document and for the one a restored text belongs to, before anything is saved over it.
void offer_interrupted_saves(EditorState& editor) {
    std::string last(editor.last_document_path,
                     strnlen(editor.last_document_path, sizeof editor.last_document_path));
    // A file named on the command line was offered as it opened.
    std::string current = editor.start_file.empty() ? editor.document.current_path : last;
    if (!last.empty() && !is_placeholder_path(last.c_str())) {
        offer_interrupted_backup(editor.main_window, last.c_str());
    }
    if (current != last && !is_placeholder_path(current.c_str())) {
        offer_interrupted_backup(editor.main_window, current.c_str());
    }
}

}  // namespace

std::unique_ptr<MainWindow> open_editor_window(EditorState& editor) {
    editor.voice_choices_file = voice_choices_path(editor.memory_file);
    editor.window_choices_file = window_choices_path(editor.memory_file);
    const ScreenSize screen = screen_size();
    MemoryFileContents memory = read_memory_file(editor.memory_file, screen);
    static_assert(sizeof editor.last_document_path == sizeof memory.last_document_path);
    std::memcpy(editor.last_document_path, memory.last_document_path,
                sizeof editor.last_document_path);
    editor.document.text_code = memory.text_code;

    std::unique_ptr<MainWindow> window = create_main_window(
        [&editor](MainWindow& created, const WindowEvent& event) {
            main_window_proc(editor, created, event);
        },
        fit_window_rect(memory.rect, screen), base_caption);
    if (!window) {
        show_message_box(nullptr, "Не мога да създам прозорец!"_cp1251, "Грешка!"_cp1251);
        return nullptr;
    }
    window->set_icons(icon1, icon2);
    build_menu_bar(*window);
    build_accelerators(*window);
    apply_remembered_window_choices(editor);
    if (editor.engine != nullptr) {
        show_voice_check_marks(*window, *editor.engine);
    }
    // The designed first rectangle is narrower than the Bulgarian menu titles.
    if (memory.rect == default_window_rect) {
        window->widen_to_menu_bar();
    }
    window->show();
    insert_last_document_entry(*window, editor.last_document_path);
    open_start_file(editor);
    start_keeping_unsaved_text(
        editor, editor.start_file.empty() ? WaitingText::restored : WaitingText::held_back);
    offer_interrupted_saves(editor);
    return window;
}

int run_editor(EditorState& editor) {
    std::unique_ptr<MainWindow> window = open_editor_window(editor);
    if (!window) {
        return 0;
    }
    on_termination_signal([&editor] {
        if (editor.main_window != nullptr) {
            editor.main_window->post_close();
        }
    });
    int exit_code = run_message_loop();
    on_termination_signal(nullptr);
    editor.main_window = nullptr;
    editor.edit_control = nullptr;
    editor.status_bar = nullptr;
    return exit_code;
}

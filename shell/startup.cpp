#include "shell/startup.h"

#include <cstring>

#include "documents/document_state.h"
#include "platform/application.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"
#include "resources/icons.h"
#include "shell/editor_session.h"
#include "shell/main_window_proc.h"
#include "shell/memory_file.h"
#include "shell/menu_bar.h"
#include "shell/unsaved_text.h"

std::unique_ptr<MainWindow> open_editor_window(const std::string& memory_file,
                                               const std::string& recovery_folder) {
    memory_file_location = memory_file;
    MemoryFileContents memory = read_memory_file(memory_file, screen_size());
    std::memcpy(last_document_path, memory.last_document_path, sizeof last_document_path);
    document_state.text_code = memory.text_code;

    std::unique_ptr<MainWindow> window =
        create_main_window(main_window_proc, memory.rect, base_caption);
    if (!window) {
        show_message_box(nullptr, "Не мога да създам прозорец!"_cp1251, "Грешка!"_cp1251);
        return nullptr;
    }
    main_window = window.get();
    window->set_icons(icon1, icon2);
    build_menu_bar(*window);
    build_accelerators(*window);
    // The designed first rectangle is narrower than the Bulgarian menu titles.
    if (memory.rect == default_window_rect) {
        window->widen_to_menu_bar();
    }
    window->show();
    insert_last_document_entry(*window, last_document_path);
    start_keeping_unsaved_text(recovery_folder);
    return window;
}

int run_editor(const std::string& memory_file, const std::string& recovery_folder) {
    std::unique_ptr<MainWindow> window = open_editor_window(memory_file, recovery_folder);
    if (!window) {
        return 0;
    }
    on_termination_signal([] {
        if (main_window != nullptr) {
            main_window->post_close();
        }
    });
    int exit_code = run_message_loop();
    main_window = nullptr;
    edit_control = nullptr;
    status_bar = nullptr;
    return exit_code;
}

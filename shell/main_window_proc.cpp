#include "shell/main_window_proc.h"

#include "documents/document_opening.h"
#include "documents/document_state.h"
#include "platform/application.h"
#include "platform/cp1251_literal.h"
#include "platform/gui_globals.h"
#include "platform/status_bar.h"
#include "shell/command_router.h"
#include "shell/editor_session.h"
#include "shell/editor_voice.h"
#include "shell/memory_file.h"
#include "shell/speaking_commands.h"
#include "shell/typed_messages.h"
#include "shell/unsaved_text.h"

namespace {

void on_create(MainWindow& window) {
    main_window = &window;
    edit_control = window.create_edit_control();
    edit_control->set_text_limit(edit_text_limit);
    edit_control->use_system_fixed_font();
    edit_control->set_left_margin(10);
    saved_edit_proc = edit_control->set_procedure(edit_passthrough_proc);

    status_bar = window.create_status_bar("Отворен свитък."_cp1251);
    status_bar->set_text(status_part_simple, "Колко искате?"_cp1251);

    load_editor_voice();
}

void on_size(const WindowEvent& event) {
    if (event.size_kind == SizeKind::minimized || edit_control == nullptr) {
        return;
    }
    status_bar->place_along_bottom();
    edit_control->place(0, 0, event.client_width, event.client_height - status_bar->height());
}

void on_close(MainWindow& window) {
    end_speaking_for_close();
    keep_unsaved_text_for_close();
    write_memory_file(memory_file_location, window.window_rect(), document_state.current_path,
                      document_state.text_code);
    if (edit_control != nullptr) {
        edit_control->set_procedure(saved_edit_proc);
    }
    window.destroy();
}

}  // namespace

bool edit_passthrough_proc(EditControl& control, EditMessage& message) {
    return saved_edit_proc(control, message);
}

void main_window_proc(MainWindow& window, const WindowEvent& event) {
    switch (event.message) {
        case WindowMessage::create:
            on_create(window);
            break;
        case WindowMessage::size:
            on_size(event);
            break;
        case WindowMessage::set_focus:
            if (edit_control != nullptr) {
                edit_control->focus();
            }
            break;
        case WindowMessage::close:
            on_close(window);
            break;
        case WindowMessage::destroy:
            post_quit_message(0);
            break;
        case WindowMessage::command:
            route_command(event.id);
            break;
        case WindowMessage::timer:
            if (!speaking_timer_tick(event.id) && !recovery_timer_tick(event.id)) {
                typed_message_tick(event.id);
            }
            break;
        case WindowMessage::drop_files:
            open_dropped_files(event.dropped_files);
            break;
        case WindowMessage::edited:
            note_text_edited();
            break;
    }
    if (event.message != WindowMessage::close && event.message != WindowMessage::destroy) {
        follow_unsaved_state();
    }
}

#include "shell/command_router.h"

#include "documents/document_opening.h"
#include "documents/document_saving.h"
#include "documents/recent_documents.h"
#include "engine/speech_engine.h"
#include "platform/edit_control.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "shell/editor_voice.h"
#include "shell/information_commands.h"
#include "shell/search_commands.h"
#include "shell/speaking_commands.h"
#include "shell/voice_settings.h"

void route_command(std::uint16_t id) {
    if (command_id::is_recent_document(id)) {
        open_recent_document(id);
        return;
    }
    if (command_id::is_voice_setting(id)) {
        apply_voice_settings_command(speech_engine, id);
        return;
    }
    switch (id) {
        case command_id::last_document:
            open_last_document();
            break;
        case command_id::maximize:
            main_window->show_maximized();
            break;
        case command_id::minimize:
            main_window->show_minimized();
            break;
        case command_id::reload_document:
            reload_document();
            break;
        case command_id::statistics:
            show_statistics();
            break;
        case command_id::font:
            change_font();
            break;
        case command_id::version:
            show_version();
            break;
        case command_id::undo:
            edit_control->undo();
            break;
        case command_id::new_document:
            new_document();
            break;
        case command_id::save_as:
            save_as_document();
            break;
        case command_id::exit:
            main_window->post_close();
            break;
        case command_id::open:
            open_document_command(kTextCodeCp1251);
            break;
        case command_id::open_mik:
            open_document_command(kTextCodeMik);
            break;
        case command_id::cut:
            edit_control->cut();
            break;
        case command_id::paste:
            edit_control->paste();
            break;
        case command_id::copy:
            edit_control->copy();
            break;
        case command_id::search:
            open_search_dialog();
            break;
        case command_id::search_again:
            search_again();
            break;
        case command_id::reload_voice:
            reload_voice_after_speaking(reload_voice);
            break;
        case command_id::speak:
        case command_id::stop_speaking:
        case command_id::forward:
        case command_id::back:
            run_speaking_command(id);
            break;
        case command_id::long_help:
        case command_id::resume:
        case command_id::synthesis_help:
            open_help_document(id);
            break;
        case command_id::save:
            save_document();
            break;
        default:
            break;
    }
}

#include "shell/command_router.h"

#include "documents/document_opening.h"
#include "documents/document_saving.h"
#include "documents/recent_documents.h"
#include "documents/search.h"
#include "engine/speech_engine.h"
#include "platform/edit_control.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"
#include "shell/editor_voice.h"
#include "shell/information_commands.h"
#include "shell/speaking_commands.h"
#include "shell/template_dialogs.h"
#include "shell/voice_settings.h"

namespace {

bool is_recent_document(std::uint16_t id) {
    return id >= 7000 && id <= 7010;
}
bool is_voice_setting(std::uint16_t id) {
    return id >= 9086 && id <= 9129;
}

}  // namespace

void route_command(std::uint16_t id) {
    if (is_recent_document(id)) {
        open_recent_document(id);
        return;
    }
    if (is_voice_setting(id)) {
        apply_voice_settings_command(speech_engine, id);
        return;
    }
    switch (id) {
        case 205:
            open_last_document();
            break;
        case 9000:
            main_window->show_maximized();
            break;
        case 9010:
            main_window->show_minimized();
            break;
        case 9065:
            reload_document();
            break;
        case 9066:
            show_statistics();
            break;
        case 9068:
            change_font();
            break;
        case 9069:
            show_version();
            break;
        case 9070:
            edit_control->undo();
            break;
        case 9071:
            new_document();
            break;
        case 9072:
            save_as_document();
            break;
        case 9073:
            main_window->post_close();
            break;
        case 9074:
            open_document_command(kTextCodeCp1251);
            break;
        case 9075:
            open_document_command(kTextCodeMik);
            break;
        case 9076:
            edit_control->cut();
            break;
        case 9077:
            edit_control->paste();
            break;
        case 9078:
            edit_control->copy();
            break;
        case 9079:
            search_state.search_target = edit_control;
            run_template_dialog(search_template, search_dialog_proc);
            break;
        case 9080:
            search_again();
            break;
        case 9081:
            reload_voice_after_speaking(reload_voice);
            break;
        case 9082:
        case 9083:
        case 9084:
        case 9085:
            run_speaking_command(id);
            break;
        case 9130:
        case 9131:
        case 9132:
            open_help_document(id);
            break;
        case 9172:
            save_document();
            break;
        default:
            break;
    }
}

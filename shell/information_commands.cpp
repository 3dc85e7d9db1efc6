/*
 * Carries out the commands that tell the user something, and the choice of the font. Statistics
 * and the version go through show_typed_message with the state's typing record, each with its own
 * dialog template. Help documents are looked up in a small table and opened from the engine's
 * voice folder, so the engine must exist by then.
 */
#include "shell/information_commands.h"

#include <cstdio>
#include <string>

#include "engine/speech_engine.h"
#include "engine/voice_path.h"
#include "platform/application.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/help_window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/editor_state.h"
#include "shell/typed_messages.h"

namespace {

constexpr const char* version_lines =
    "Версия 0.15 на <ТАВИЛ> и 07.05.2004 на <КИВО>\n"
    "КИВО е редактор на български текстове, а ТАВИЛ ги чете на глас.\n"
    "Гласът е наш: синтезиран, без записи на човек.\n"
    "Правилата и звуците му са таблици в папката на гласа."_cp1251;

// Checked at build time on the Windows-1251 text, where a Cyrillic letter takes one byte and not
// the two of UTF-8.
static_assert(std::char_traits<char>::length(version_lines) < 256);

// beep_first does two things: it sounds a beep before the document is opened, and it suppresses
// the message box when opening fails.
struct HelpDocument {
    std::uint16_t command;
    const char* path;
    bool beep_first;
};

constexpr HelpDocument help_documents[] = {
    {command_id::long_help, "readme/za_tavil_kivo_52004.htm", false},
    {command_id::resume, "readme/cv_vebo.htm", true},
    {command_id::synthesis_help, "kivo-22042004/kivo_.htm", false},
};

}  // namespace

const char* const version_text = version_lines;

// Taking the array by reference keeps its size, so sizeof gives 256 and snprintf cannot write past
// it. The words carry spaces of their own beside those of the format: 120 characters in 3 lines
// give "120  знака в  3  реда".
void format_statistics(char (&message)[256], std::int32_t characters, std::int32_t lines) {
    std::snprintf(message, sizeof message, "%d %s %d %s", characters, " знака в "_cp1251, lines,
                  " реда"_cp1251);
}

void show_statistics(EditorState& editor) {
    char message[256];
    const EditControl& edit = *editor.edit_control;
    format_statistics(message, edit.text_length(), edit.line_count());
    show_typed_message(editor.typing, editor.main_window, message, "Справка..."_cp1251,
                       typed_message_template);
}

void show_version(EditorState& editor) {
    beep();
    show_typed_message(editor.typing, editor.main_window, version_text, base_caption,
                       version_template);
}

void change_font(EditorState& editor) {
    // When the dialog returns no font the current one stays, and the control is repainted in
    // either case.
    if (const auto font = choose_font(editor.main_window, editor.edit_control->current_font())) {
        editor.edit_control->set_font(*font);
    }
    editor.edit_control->repaint_now();
}

void open_help_document(EditorState& editor, std::uint16_t command) {
    for (const HelpDocument& document : help_documents) {
        if (document.command == command) {
            if (document.beep_first) {
                beep();
            }
            // The documents lie in the voice folder, beside the voice they describe.
            bool shown = show_help_document(
                editor.main_window, voice_path(editor.engine->voice_folder, document.path).c_str());
            // Only a document without beep_first reports the failure, and the message names its
            // path relative to the voice folder, not the full one.
            if (!shown && !document.beep_first) {
                std::string text = "Не намирам помощния документ „"_cp1251 +
                                   std::string(document.path) + "“."_cp1251;
                show_message_box(editor.main_window, text.c_str(), "Помощ"_cp1251);
            }
        }
    }
}

/*
 * Takes the text that would be spoken, cuts it to the limit and shows it in a box with the
 * engine's stresses.
 */
#include "shell/stress_view.h"

#include <string>

#include "frontend/speaking_thread.h"
#include "frontend/stress_display.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "shell/editor_state.h"
#include "shell/speaking_commands.h"

void show_stress_command(EditorState& editor) {
    if (editor.edit_control == nullptr || editor.engine == nullptr) {
        return;
    }
    TextOrigin origin;
    std::string text = text_to_speak(*editor.edit_control, origin);
    if (text.size() > static_cast<std::size_t>(stress_view_limit)) {
        // A space at byte 4000 itself counts too, and 4000 bytes are then kept; with no space up
        // to there the cut falls at 4000, even inside a word.
        const std::size_t space = text.rfind(' ', stress_view_limit);
        text.resize(space == std::string::npos ? stress_view_limit : space);
    }
    std::string words = stressed_text(*editor.engine, text);
    if (words.empty()) {
        words = "Няма думи.";
    }
    show_text_box(editor.main_window, words, "Ударения"_cp1251);
}

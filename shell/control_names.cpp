/*
 * Sets the accessible names of the status bar and the text area. Each control is checked for null
 * first, so a call may come before either is made.
 */
#include "shell/control_names.h"

#include <string_view>

#include "documents/document_state.h"
#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/status_bar.h"
#include "shell/editor_state.h"

void name_the_controls(EditorState& editor) {
    if (editor.status_bar != nullptr) {
        editor.status_bar->set_name("Състояние"_cp1251);
    }
    if (editor.edit_control == nullptr) {
        return;
    }
    const std::string_view path = editor.document.current_path;
    if (is_placeholder_path(editor.document.current_path) || path.empty()) {
        editor.edit_control->set_name("Текст"_cp1251);
        return;
    }
    const std::size_t slash = path.find_last_of('/');
    // Keeps what follows the last slash: "/home/texts/a.txt" gives "a.txt", and a path without a
    // slash is used whole.
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    editor.edit_control->set_name(name.c_str());
}

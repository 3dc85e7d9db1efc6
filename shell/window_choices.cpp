/*
 * Keeps three things in step: the choices held in the editor, the window that shows them and the
 * file that outlives the run. A menu command changes the held values, then shows them and writes
 * the whole file anew. Start-up goes the other way, from file to editor to window, and writes
 * nothing. The edit control and the main window may each be null, and an empty file name turns
 * reading and writing off.
 */
#include "shell/window_choices.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "shell/choices_file.h"
#include "shell/editor_state.h"
#include "shell/menu_bar.h"

namespace {

// The whole text must be one decimal number from low to high, both included. value is written only
// on success, so the caller's default survives an empty text, "2x", or "9" for a zoom that ends at
// 8.
bool read_number(const std::string& text, std::int32_t low, std::int32_t high,
                 std::int32_t& value) {
    std::int32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end || number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

void show(EditorState& editor) {
    const WindowChoices& choices = editor.window_choices;
    if (editor.edit_control != nullptr) {
        editor.edit_control->set_zoom(choices.text_zoom);
        editor.edit_control->set_word_wrap(choices.word_wrap);
    }
    if (editor.main_window != nullptr) {
        editor.main_window->set_menu_item_checked(command_id::word_wrap, choices.word_wrap);
        editor.main_window->set_menu_item_checked(common_keys_command,
                                                  choices.keys == KeyScheme::common);
    }
}

// Kept out of show(), so a zoom or wrap command does not set the key scheme again.
void use_keys_chosen(EditorState& editor) {
    if (editor.main_window != nullptr) {
        use_key_scheme(*editor.main_window, editor.window_choices.keys);
    }
}

void show_and_remember(EditorState& editor) {
    show(editor);
    if (!editor.window_choices_file.empty()) {
        write_window_choices(editor.window_choices_file, editor.window_choices);
    }
}

}  // namespace

std::string window_choices_path(const std::string& memory_file) {
    return choices_file_path(memory_file, window_choices_name);
}

// Starts from the defaults and lets a line replace only the setting it names, so a bad line costs
// no more than its own setting. Should a name come twice, the last valid line wins.
WindowChoices read_window_choices(const std::string& path) {
    WindowChoices choices;
    for (const auto& [name, number] : read_choice_lines(path)) {
        std::int32_t wrap = 0;
        if (name == "text_zoom") {
            read_number(number, smallest_text_zoom, largest_text_zoom, choices.text_zoom);
        } else if (name == "word_wrap" && read_number(number, 0, 1, wrap)) {
            choices.word_wrap = wrap == 1;
        } else if (name == "keys" && (number == "common" || number == "kivo")) {
            choices.keys = number == "common" ? KeyScheme::common : KeyScheme::kivo;
        }
    }
    return choices;
}

bool write_window_choices(const std::string& path, const WindowChoices& choices) {
    // The names and words written here must match those that read_window_choices compares, or the
    // choice falls back to its default at the next start.
    return write_choices_file(path, "text_zoom " + std::to_string(choices.text_zoom) +
                                        "\nword_wrap " + (choices.word_wrap ? "1" : "0") +
                                        "\nkeys " +
                                        (choices.keys == KeyScheme::common ? "common" : "kivo") +
                                        "\n");
}

void apply_remembered_window_choices(EditorState& editor) {
    if (!editor.window_choices_file.empty()) {
        editor.window_choices = read_window_choices(editor.window_choices_file);
    }
    if (editor.window_choices.keys != KeyScheme::kivo) {
        use_keys_chosen(editor);
    }
    show(editor);
}

bool run_window_choice_command(EditorState& editor, std::uint16_t id) {
    WindowChoices& choices = editor.window_choices;
    switch (id) {
        case command_id::larger_text:
            ++choices.text_zoom;
            break;
        case command_id::smaller_text:
            --choices.text_zoom;
            break;
        case command_id::normal_text_size:
            choices.text_zoom = 0;
            break;
        case command_id::word_wrap:
            choices.word_wrap = !choices.word_wrap;
            break;
        case common_keys_command:
            choices.keys = choices.keys == KeyScheme::common ? KeyScheme::kivo : KeyScheme::common;
            use_keys_chosen(editor);
            break;
        default:
            return false;
    }
    // A step can pass the range by one: at 8, larger_text gives 9 and this brings it back to 8.
    // The command still counts as handled.
    choices.text_zoom = std::clamp(choices.text_zoom, smallest_text_zoom, largest_text_zoom);
    show_and_remember(editor);
    return true;
}

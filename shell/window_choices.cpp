#include "shell/window_choices.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/edit_control.h"
#include "resources/command_ids.h"
#include "shell/choices_file.h"
#include "shell/editor_state.h"

namespace {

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

void show_and_remember(EditorState& editor, std::int32_t zoom) {
    editor.window_choices.text_zoom = std::clamp(zoom, smallest_text_zoom, largest_text_zoom);
    if (editor.edit_control != nullptr) {
        editor.edit_control->set_zoom(editor.window_choices.text_zoom);
    }
    if (!editor.window_choices_file.empty()) {
        write_window_choices(editor.window_choices_file, editor.window_choices);
    }
}

}  // namespace

std::string window_choices_path(const std::string& memory_file) {
    return choices_file_path(memory_file, window_choices_name);
}

WindowChoices read_window_choices(const std::string& path) {
    WindowChoices choices;
    for (const auto& [name, number] : read_choice_lines(path)) {
        if (name == "text_zoom") {
            read_number(number, smallest_text_zoom, largest_text_zoom, choices.text_zoom);
        }
    }
    return choices;
}

bool write_window_choices(const std::string& path, const WindowChoices& choices) {
    return write_choices_file(path, "text_zoom " + std::to_string(choices.text_zoom) + "\n");
}

void apply_remembered_window_choices(EditorState& editor) {
    if (!editor.window_choices_file.empty()) {
        editor.window_choices = read_window_choices(editor.window_choices_file);
    }
    if (editor.edit_control != nullptr) {
        editor.edit_control->set_zoom(editor.window_choices.text_zoom);
    }
}

bool run_text_size_command(EditorState& editor, std::uint16_t id) {
    switch (id) {
        case command_id::larger_text:
            show_and_remember(editor, editor.window_choices.text_zoom + 1);
            return true;
        case command_id::smaller_text:
            show_and_remember(editor, editor.window_choices.text_zoom - 1);
            return true;
        case command_id::normal_text_size:
            show_and_remember(editor, 0);
            return true;
        default:
            return false;
    }
}

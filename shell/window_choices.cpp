#include "shell/window_choices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/edit_control.h"
#include "platform/file_replacement.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"

namespace {

constexpr std::size_t largest_file = 4096;  // a few lines are all it ever holds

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
    return (std::filesystem::path(memory_file).parent_path() / window_choices_name).string();
}

WindowChoices read_window_choices(const std::string& path) {
    WindowChoices choices;
    std::ifstream file(path, std::ios::binary);
    std::string text(largest_file, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        std::string number;
        if ((words >> name >> number) && name == "text_zoom") {
            read_number(number, smallest_text_zoom, largest_text_zoom, choices.text_zoom);
        }
    }
    return choices;
}

bool write_window_choices(const std::string& path, const WindowChoices& choices) {
    const std::string text = "text_zoom " + std::to_string(choices.text_zoom) + "\n";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return replace_file_with(path, text);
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

/*
 * Backs the document tests with an in-memory edit control, a window whose first popup is a plain
 * list, and dialog functions that never wait for a user. The dialog functions record what they
 * were asked in the global dialog_script, then take the next scripted answer from the front of its
 * queue, so answers have to be queued before the command runs. Message texts are converted from
 * Windows-1251 to UTF-8 before they are recorded.
 */
#include "tests/documents/fake_editor.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "resources/main_menu.h"

DialogScript dialog_script;

bool FakeEditControl::set_text(const char* t) {
    // Empty or null text gets through even when refusing, so a control can still be cleared after
    // it has turned down a document. A refusal leaves text, unicode and is_modified as they were.
    if (refuse_text && t && *t) {
        return false;
    }
    text = t ? t : "";
    unicode = false;
    is_modified = false;
    return true;
}

bool FakeEditControl::set_unicode_text(std::string_view utf8) {
    if (refuse_text && !utf8.empty()) {
        return false;
    }
    text = utf8;
    unicode = true;
    is_modified = false;
    return true;
}

std::int32_t FakeEditControl::stream_out_utf8(const EditChunkSink& sink) const {
    std::int32_t delivered = stream_out(sink);
    // Set after the call because stream_out clears the flag at its start; set earlier, it would be
    // lost.
    streamed_utf8 = true;
    return delivered;
}

std::int32_t FakeEditControl::stream_out(const EditChunkSink& sink) const {
    streamed_utf8 = false;
    std::int32_t delivered = 0;
    // A text one byte longer than the chunk size makes two calls, the second with count 1. An
    // empty text never reaches the sink.
    for (std::size_t at = 0; at < text.size(); at += edit_stream_chunk_size) {
        auto count = static_cast<std::int32_t>(
            std::min<std::size_t>(edit_stream_chunk_size, text.size() - at));
        ++chunks_streamed;
        // The chunk the sink refuses is already in chunks_streamed but is not added to delivered.
        if (!sink(text.data() + at, count)) {
            break;
        }
        delivered += count;
    }
    return delivered;
}

FakeMainWindow::FakeMainWindow() {
    for (const MenuEntry& entry : menu_entries(Popup::entry)) {
        const std::string label =
            entry.key.empty() ? entry.label : entry.label + ("\t" + entry.key);
        first_popup.push_back({entry.command, utf8_to_cp1251(label)});
    }
}

void FakeMainWindow::insert_menu_item(std::uint16_t before_command, std::uint16_t command,
                                      const char* label) {
    // When no item has before_command, the search yields end() and the new item is appended last.
    auto anchor = std::find_if(first_popup.begin(), first_popup.end(), [&](const PopupItem& item) {
        return item.command == before_command;
    });
    first_popup.insert(anchor, PopupItem{command, label});
}

bool FakeMainWindow::set_menu_item_label(std::uint16_t command, const char* label) {
    for (PopupItem& item : first_popup) {
        if (item.command == command) {
            item.label = label;
            return true;
        }
    }
    return false;
}

void show_message_box(MainWindow* owner, const char* text, const char* caption) {
    dialog_script.boxes.push_back({owner, cp1251_to_utf8(text), cp1251_to_utf8(caption)});
}

QuestionAnswer ask_question(MainWindow* owner, const char* text, const char* caption) {
    dialog_script.questions.push_back({owner, cp1251_to_utf8(text), cp1251_to_utf8(caption)});
    // The question is recorded before this check, so a test can see it even when no answer was
    // queued.
    if (dialog_script.question_answers.empty()) {
        return QuestionAnswer::cancel;
    }
    QuestionAnswer answer = dialog_script.question_answers.front();
    dialog_script.question_answers.pop_front();
    return answer;
}

std::optional<FileDialogChoice> run_platform_file_dialog(MainWindow*, FileDialogMode mode,
                                                         std::span<const FileFilter> filters,
                                                         std::int32_t filter_index,
                                                         const FileDialogPlace& place) {
    // Without filters the call counts as cancelled: nothing is recorded and no queued answer is
    // used up.
    if (filters.empty()) {
        return std::nullopt;
    }
    dialog_script.calls.push_back({mode, filter_index, place, filters.size()});
    if (dialog_script.answers.empty()) {
        return std::nullopt;
    }
    // The queued value may itself be nullopt, which scripts a cancel between two real choices.
    std::optional<FileDialogChoice> answer = dialog_script.answers.front();
    dialog_script.answers.pop_front();
    return answer;
}

/*
 * Public fields serve both as inputs and as records: a test sets refuse_text or queues dialog
 * answers, runs a command, then reads the text, the popup or the recorded calls. The overrides
 * that are not modelled do nothing or return a constant, so no expectation can rest on them. The
 * dialogs are free functions with no object to hold their state, which is why they share the
 * global dialog_script.
 */
#pragma once
// Stand-ins for the editor's window, edit control and dialogs, for the logic tests
// of the document commands. The real widgets are driven by the GUI tests.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"

class FakeEditControl : public EditControl {
public:
    std::string text;          // the bytes last given, Windows-1251 or UTF-8
    bool unicode = false;      // the text was given as UTF-8
    bool refuse_text = false;  // refuses every text but the empty one
    // Not computed from text: a test sets the number that unstorable_count is to report.
    std::int32_t unstorable = 0;
    // Mutable because streaming is const. It adds up over successive streams and is not reset by
    // them, so a test that streams twice sees the sum.
    mutable int chunks_streamed = 0;
    // Tells which of the two stream methods ran last.
    mutable bool streamed_utf8 = false;
    // An accepted text clears it, a refused one leaves it alone. Writing to the text field
    // directly does not touch it either.
    bool is_modified = false;

    bool set_text(const char* t) override;
    bool set_unicode_text(std::string_view utf8) override;
    // Counts bytes, so a Cyrillic letter given as UTF-8 adds 2 and the same letter in Windows-1251
    // adds 1.
    std::int32_t text_length() const override { return static_cast<std::int32_t>(text.size()); }
    // The copying methods report 0 and leave the caller's buffer untouched; the content can be had
    // through the stream methods or the text field.
    std::int32_t copy_text(char*, std::int32_t) const override { return 0; }
    std::int32_t copy_selected_text(char*, std::int32_t) const override { return 0; }
    std::int32_t text_range(std::int32_t, std::int32_t, char*, std::int32_t) const override {
        return 0;
    }
    std::int32_t stream_out(const EditChunkSink& sink) const override;
    // Streams the text as it was given.
    std::int32_t stream_out_utf8(const EditChunkSink& sink) const override;
    std::int32_t unstorable_count() const override { return unstorable; }
    // The limit is ignored, so a text of any length is taken unless refuse_text is set.
    void set_text_limit(std::int32_t) override {}
    bool modified() const override { return is_modified; }
    void set_modified(bool on) override { is_modified = on; }
    EditSelection selection() const override { return {}; }
    void set_selection(std::int32_t, std::int32_t) override {}
    void keep_selection_visible() override {}
    std::int32_t caret() const override { return 0; }
    void set_highlight(std::int32_t, std::int32_t) override {}
    EditSelection highlight() const override { return {}; }
    // Stays 0 however often the text changes, so it cannot show that an edit took place.
    std::uint32_t edit_count() const override { return 0; }
    // One line whatever the text holds, in keeping with the zero line numbers and positions below.
    std::int32_t line_count() const override { return 1; }
    std::int32_t line_from_position(std::int32_t) const override { return 0; }
    std::int32_t line_start(std::int32_t) const override { return 0; }
    std::int32_t first_visible_line() const override { return 0; }
    void scroll_by(std::int32_t, std::int32_t) override {}
    void undo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void use_system_fixed_font() override {}
    void set_font(const EditFont&) override {}
    EditFont current_font() const override { return {}; }
    void set_left_margin(std::int32_t) override {}
    void place(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void focus() override {}
    void repaint_now() override {}
    void set_name(const char*) override {}
    void set_zoom(std::int32_t) override {}
    void set_word_wrap(bool) override {}
};

struct PopupItem {
    std::uint16_t command;  // 0 for a separator
    std::string label;
    // Lets tests compare items, or whole popups, by command and label together.
    bool operator==(const PopupItem&) const = default;
};

class FakeMainWindow : public MainWindow {
public:
    FakeMainWindow();
    std::string title_text;
    bool modified_mark = false;
    std::vector<PopupItem> first_popup;  // "&Вход" as the menu table builds it

    // Returns null, so a test has to supply its own FakeEditControl instead of getting one from
    // the window.
    EditControl* create_edit_control() override { return nullptr; }
    StatusBar* create_status_bar(const char*) override { return nullptr; }
    // Appending leaves first_popup alone; its content comes from the constructor and changes
    // through insert_menu_item and set_menu_item_label.
    void append_menu_popup(const char*) override {}
    void append_menu_item(std::uint16_t, const char*, const char*) override {}
    void append_context_menu_item(std::uint16_t) override {}
    void append_context_menu_separator() override {}
    void append_menu_separator() override {}
    void insert_menu_item(std::uint16_t before_command, std::uint16_t command,
                          const char* label) override;
    bool set_menu_item_label(std::uint16_t command, const char* label) override;
    void add_accelerator(char, std::uint16_t) override {}
    void add_shift_accelerator(char, std::uint16_t) override {}
    void add_escape_accelerator(std::uint16_t) override {}
    void add_function_key_accelerator(int, std::uint16_t) override {}
    void clear_accelerators() override {}
    // These report false, as if the item were not found, even for a command that stands in
    // first_popup.
    bool set_menu_item_key(std::uint16_t, const char*) override { return false; }
    bool set_menu_item_checked(std::uint16_t, bool) override { return false; }
    bool hide_menu_item(std::uint16_t) override { return false; }
    void set_icons(const char* const*, const char* const*) override {}
    void set_title(const char* text) override { title_text = text; }
    std::string title() const override { return title_text; }
    void set_modified_mark(bool on) override { modified_mark = on; }
    WindowRect window_rect() const override { return {}; }
    void show() override {}
    void widen_to_menu_bar() override {}
    void show_maximized() override {}
    void show_minimized() override {}
    void post_close() override {}
    void destroy() override {}
    void start_timer(std::uint16_t, std::int32_t) override {}
    void stop_timer(std::uint16_t) override {}
    // Keeps just the latest name; no file is actually watched.
    void watch_file(const std::string& name) override { watched_file = name; }
    std::string watched_file;
};

struct MessageBoxShown {
    // Not owned, and compared by address, so an expectation must name the very window the command
    // was given.
    MainWindow* owner;
    std::string text;  // UTF-8, for readable expectations
    std::string caption;
    bool operator==(const MessageBoxShown&) const = default;
};

struct FileDialogCall {
    FileDialogMode mode;
    std::int32_t filter_index;
    FileDialogPlace place;
    // Only the number of filters is kept, because the span passed to the dialog refers to the
    // caller's storage.
    std::size_t filter_count = 0;
};

// What the dialogs answer next (nothing: the user cancels) and what they were asked.
struct DialogScript {
    // An empty deque and a nullopt at its front both mean cancel, but the nullopt is used up by
    // the call.
    std::deque<std::optional<FileDialogChoice>> answers;
    std::vector<FileDialogCall> calls;
    std::vector<MessageBoxShown> boxes;
    std::deque<QuestionAnswer> question_answers;  // what questions answer next (none: cancel)
    std::vector<MessageBoxShown> questions;
};
// A single object for the whole test program: answers and records left by one test reach the next
// unless the script is reset in between.
extern DialogScript dialog_script;

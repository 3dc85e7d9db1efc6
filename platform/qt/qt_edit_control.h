/*
 * Declares the Qt editor widget, which is both a QPlainTextEdit and the EditControl the rest of
 * the program calls. Callers give and get byte offsets, while Qt works in characters, and image_
 * converts between them. The owner sets the callbacks, the menu and the reserved keys; the
 * protected handlers then use them as events arrive. Private flags mark the changes the class
 * makes itself, so that its own handlers do not take them for the user's.
 */
#pragma once
// EditControl over QPlainTextEdit without wrapping, with the byte image kept beside the widget.

#include <QEvent>
#include <QFont>
#include <QKeyCombination>
#include <QMenu>
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/edit_control.h"
#include "platform/qt/edit_text_image.h"

// The rule to keep is that image_ matches the document whenever a caller can look. Code that
// changes the document must either go through its change signal or fill image_ first with
// setting_text_ raised.
class QtEditControl final : public QPlainTextEdit, public EditControl {
public:
    explicit QtEditControl(QWidget* parent);

    // False means the text is over the limit and nothing has changed.
    bool set_text(const char* text) override;
    bool set_unicode_text(std::string_view utf8) override;
    std::int32_t text_length() const override;
    std::int32_t copy_text(char* buffer, std::int32_t size) const override;
    std::int32_t copy_selected_text(char* buffer, std::int32_t size) const override;
    std::int32_t text_range(std::int32_t start, std::int32_t end, char* buffer,
                            std::int32_t size) const override;
    std::int32_t stream_out(const EditChunkSink& sink) const override;
    std::int32_t stream_out_utf8(const EditChunkSink& sink) const override;
    std::int32_t unstorable_count() const override;
    void blank_unstorable(std::string& bytes, std::int32_t start) const override;
    // The limit is compared with the byte count of the image, so a line end may use up two.
    void set_text_limit(std::int32_t characters) override;
    bool modified() const override;
    void set_modified(bool modified) override;

    EditSelection selection() const override;
    void set_selection(std::int32_t start, std::int32_t end) override;
    void keep_selection_visible() override;
    std::int32_t caret() const override;

    // Byte offsets; the mark is separate from the selection and is dropped on the next change of
    // the text.
    void set_highlight(std::int32_t start, std::int32_t end) override;
    EditSelection highlight() const override;
    // Rises with each change of the document, by the user or the program, so a caller can tell
    // whether offsets kept from earlier still apply.
    std::uint32_t edit_count() const override;

    std::int32_t line_count() const override;
    std::int32_t line_from_position(std::int32_t position) const override;
    std::int32_t line_start(std::int32_t line) const override;
    std::int32_t first_visible_line() const override;
    void scroll_by(std::int32_t characters, std::int32_t lines) override;

    void undo() override;
    void cut() override;
    void copy() override;
    void paste() override;

    void use_system_fixed_font() override;
    void set_font(const EditFont& font) override;
    EditFont current_font() const override;
    void set_left_margin(std::int32_t pixels) override;
    void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void focus() override;
    void repaint_now() override;
    void set_name(const char* name) override;
    void set_zoom(std::int32_t steps) override;
    void set_word_wrap(bool on) override;

    // Ctrl plus these keys belong to the main window's accelerators, not to the editor.
    void reserve_key(QKeyCombination key);
    // For use before a new set of keys is reserved, since reserve_key only adds.
    void clear_reserved_keys() { reserved_keys_.clear(); }
    // Shown by the right button, the Menu key and Shift+F10, in place of Qt's own.
    void set_context_menu(QMenu* menu) { context_menu_ = menu; }
    // Called with the local files dropped on the editor.
    std::function<void(std::vector<std::string>)> on_files_dropped;
    // Called after every edit of the text (never for set_text).
    std::function<void()> on_edited;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void show_image_text(const std::u16string& units);
    void show_font();
    void show_highlight();
    void on_contents_change(int position, int removed, int added);
    void rebuild_image_from_widget();
    // Static because it works on the bytes passed in and needs nothing of the widget.
    static std::int32_t stream_bytes(const std::string& bytes, const EditChunkSink& sink);
    void scroll_into_view(const QTextCursor& range);
    std::int32_t room_left() const;
    std::int32_t clamp_position(std::int32_t position) const;

    EditTextImage image_;
    std::int32_t text_limit_ = edit_text_limit;
    // True while the program sets the text or the modified flag; the document's signals then
    // neither touch image_ nor call on_edited.
    bool setting_text_ = false;
    std::uint32_t edit_count_ = 0;
    // Byte offsets into image_; equal ends mean no highlight.
    EditSelection highlight_;
    std::vector<QKeyCombination> reserved_keys_;
    // Not owned: the menu must outlive its use here, or be replaced by null.
    QMenu* context_menu_ = nullptr;
    QFont chosen_font_;  // as set_font gave it; the widget shows it zoomed
    // Steps from the chosen size, not from the size shown, so setting the same value twice changes
    // nothing.
    std::int32_t zoom_steps_ = 0;
    // True while show_font sets the zoomed font, so that changeEvent does not store it as
    // chosen_font_.
    bool showing_font_ = false;
};

/*
 * Keeps two copies of the text in step: the Qt document the user edits and a byte image that
 * answers the EditControl calls, whose positions are byte offsets. Text set by the program fills
 * the image first and is then shown, with setting_text_ raised so that the document's signals are
 * not taken for edits. User edits go the other way: Qt changes the document, on_contents_change
 * copies the changed span into the image, and on_edited is called last. Input handlers check the
 * byte limit and drop zero characters before Qt sees the text.
 */
#include "platform/qt/qt_edit_control.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/qt/edit_font.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_sanitizing.h"

namespace {

// The view borrows the string's storage, so it must be used up before the QString is changed or
// destroyed.
std::u16string_view units_of(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Copies at most size - 1 bytes and ends them with a zero; the result does not count that zero.
// Ten bytes into a buffer of 5 give 4 bytes and a zero in buffer[4]. A null buffer or a size below
// 1 writes nothing. Callers must pass start no greater than end, both within bytes.
std::int32_t copy_bytes(const std::string& bytes, std::int32_t start, std::int32_t end,
                        char* buffer, std::int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::int32_t count = std::min(end - start, size - 1);
    std::memcpy(buffer, bytes.data() + start, static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

// Enter with Shift would insert a line separator inside the paragraph; the byte image knows
// only line ends, so it inserts a plain paragraph break.
bool is_shift_enter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & Qt::ShiftModifier);
}

}  // namespace

QtEditControl::QtEditControl(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Bars that are always there keep the viewport from changing size as the text grows or
    // shrinks.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                on_contents_change(position, removed, added);
            });
    // The first edit changes the text before the document counts it as modified, and an undo
    // back to the text last set clears that only afterwards; both are edits to report.
    connect(document(), &QTextDocument::modificationChanged, this, [this] {
        // Setting text and set_modified change this flag too; the guard keeps them from being
        // reported as edits.
        if (!setting_text_ && on_edited) {
            on_edited();
        }
    });
}

// Null counts as an empty text. The limit is in bytes, a text of just that length fits, and a
// refusal leaves the old text and image as they were.
bool QtEditControl::set_text(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(text_limit_)) {
        return false;
    }
    // The image is filled first, since show_image_text compares its character count with the
    // widget's.
    show_image_text(image_.set(std::string_view(text, length)));
    return true;
}

bool QtEditControl::set_unicode_text(std::string_view utf8) {
    // Everything from the first zero on is dropped. With a limit of 100, the division below then
    // refuses 404 bytes at once, while 403 go on to the exact count.
    utf8 = utf8.substr(0, utf8.find('\0'));
    // Quick refusal of what cannot fit even at four bytes a character.
    if (utf8.size() / 4 > static_cast<std::size_t>(text_limit_)) {
        return false;
    }
    // Built apart from image_, so a text that proves too long leaves the current one untouched.
    EditTextImage image;
    std::u16string units = image.set_utf8(utf8);
    if (image.byte_count() > text_limit_) {
        return false;
    }
    image_ = std::move(image);
    show_image_text(units);
    return true;
}

void QtEditControl::show_image_text(const std::u16string& units) {
    // Setting the text may raise the counter again through on_contents_change, so compare it for a
    // difference, not for a step of one.
    ++edit_count_;
    set_highlight(0, 0);
    setting_text_ = true;
    // The document copies the text; the units need not be copied first.
    setPlainText(QString::fromRawData(reinterpret_cast<const QChar*>(units.data()),
                                      static_cast<qsizetype>(units.size())));
    // Must come before the guard is lowered, or clearing the flag would call on_edited.
    document()->setModified(false);
    setting_text_ = false;
    // The document counts one final paragraph end: a text of 5 characters gives 6. If the counts
    // still differ, the widget holds something else than the image, and positions would drift, so
    // the image is made again from the widget.
    if (image_.char_count() != document()->characterCount() - 1) {
        rebuild_image_from_widget();
    }
}

std::int32_t QtEditControl::text_length() const {
    return image_.byte_count();
}

std::int32_t QtEditControl::copy_text(char* buffer, std::int32_t size) const {
    return copy_bytes(image_.bytes(), 0, image_.byte_count(), buffer, size);
}

std::int32_t QtEditControl::copy_selected_text(char* buffer, std::int32_t size) const {
    EditSelection chosen = selection();
    return copy_bytes(image_.bytes(), chosen.start, chosen.end, buffer, size);
}

// A negative end means the end of the text, and out of range positions are clamped.
std::int32_t QtEditControl::text_range(std::int32_t start, std::int32_t end, char* buffer,
                                       std::int32_t size) const {
    if (end < 0) {
        end = image_.byte_count();
    }
    start = clamp_position(start);
    // An end before the start gives an empty range: 8 to 3 becomes 8 to 8, as copy_bytes needs.
    end = std::max(start, clamp_position(end));
    return copy_bytes(image_.bytes(), start, end, buffer, size);
}

std::int32_t QtEditControl::stream_out(const EditChunkSink& sink) const {
    return stream_bytes(image_.bytes(), sink);
}

// Counts UTF-8 bytes, so the result can differ from text_length. A piece the sink refuses is not
// counted.
std::int32_t QtEditControl::stream_out_utf8(const EditChunkSink& sink) const {
    std::int32_t delivered = 0;
    image_.utf8_pieces([&](std::string_view piece) {
        auto count = static_cast<std::int32_t>(piece.size());
        if (!sink(piece.data(), count)) {
            return false;
        }
        delivered += count;
        return true;
    });
    return delivered;
}

void QtEditControl::blank_unstorable(std::string& bytes, std::int32_t start) const {
    image_.blank_foreign(bytes, start);
}

std::int32_t QtEditControl::unstorable_count() const {
    return image_.foreign_count();
}

// Hands out the bytes in chunks, the last one shorter: two and a half chunks make three calls, and
// an empty text makes none. A refused chunk ends the loop and is not counted, so a result below
// the size of bytes tells of a stop.
std::int32_t QtEditControl::stream_bytes(const std::string& bytes, const EditChunkSink& sink) {
    std::int32_t delivered = 0;
    auto total = static_cast<std::int32_t>(bytes.size());
    while (delivered < total) {
        std::int32_t count = std::min(edit_stream_chunk_size, total - delivered);
        if (!sink(bytes.data() + delivered, count)) {
            break;
        }
        delivered += count;
    }
    return delivered;
}

// A negative limit becomes 0. Text already longer is not cut, so room_left can go below zero.
void QtEditControl::set_text_limit(std::int32_t characters) {
    text_limit_ = std::max<std::int32_t>(0, characters);
}

bool QtEditControl::modified() const {
    return document()->isModified();
}

void QtEditControl::set_modified(bool modified) {
    // Keeps the modificationChanged handler from calling on_edited for a change the program made.
    setting_text_ = true;
    document()->setModified(modified);
    setting_text_ = false;
}

// The start is the smaller offset whichever way the user dragged; with nothing selected both are
// equal.
EditSelection QtEditControl::selection() const {
    QTextCursor cursor = textCursor();
    return {image_.byte_from_char(cursor.selectionStart()),
            image_.byte_from_char(cursor.selectionEnd())};
}

// A negative start drops the selection and leaves the caret in place; a negative end means the end
// of the text, so 0 and -1 select everything.
void QtEditControl::set_selection(std::int32_t start, std::int32_t end) {
    QTextCursor cursor = textCursor();
    if (start < 0) {
        cursor.clearSelection();
    } else {
        if (end < 0) {
            end = image_.byte_count();
        }
        cursor.setPosition(image_.char_from_byte(clamp_position(start)));
        // The anchor stays at start and the caret lands at end, even when end is the smaller of
        // the two.
        cursor.setPosition(image_.char_from_byte(clamp_position(end)), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

// Gives the inactive state the active selection colours, so the selection looks the same while
// another window has the focus.
void QtEditControl::keep_selection_visible() {
    QPalette colours = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

// The caret is the moving end of the selection, so it can equal either its start or its end.
std::int32_t QtEditControl::caret() const {
    return image_.byte_from_char(textCursor().position());
}

// An empty or reversed range, after clamping, removes the highlight. Only this method scrolls;
// show_highlight just repaints, so a change of colours does not move the view.
void QtEditControl::set_highlight(std::int32_t start, std::int32_t end) {
    start = clamp_position(start);
    end = clamp_position(end);
    if (start >= end) {
        highlight_ = {};
        setExtraSelections({});
        return;
    }
    highlight_ = {start, end};
    show_highlight();
    scroll_into_view(extraSelections().front().cursor);
}

// The desktop's own selection colours, which every theme, a high-contrast one too, keeps
// readable; the underline tells the spoken words from a selection around them.
void QtEditControl::show_highlight() {
    if (highlight_.end <= highlight_.start) {
        setExtraSelections({});
        return;
    }
    QTextEdit::ExtraSelection marked;
    // A cursor of its own over the document, so the user's caret and selection are not touched.
    marked.cursor = QTextCursor(document());
    marked.cursor.setPosition(image_.char_from_byte(highlight_.start));
    marked.cursor.setPosition(image_.char_from_byte(highlight_.end), QTextCursor::KeepAnchor);
    marked.format.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
    marked.format.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
    marked.format.setFontUnderline(true);
    setExtraSelections({marked});
}

EditSelection QtEditControl::highlight() const {
    return highlight_;
}

std::uint32_t QtEditControl::edit_count() const {
    return edit_count_;
}

// Scrolls so that the range's first line stands in view, and its start across, without
// moving the caret as ensureCursorVisible would need.
void QtEditControl::scroll_into_view(const QTextCursor& range) {
    // A copy set to the range's start, so that cursorRect below measures a single place.
    QTextCursor start(range);
    start.setPosition(range.selectionStart());
    const int line = start.block().blockNumber();
    const int first = firstVisibleBlock().blockNumber();
    // At least 1, since the next line divides by it.
    const int line_height = std::max(1, fontMetrics().lineSpacing());
    const int shown_lines = std::max(1, viewport()->height() / line_height);
    if (line < first || line >= first + shown_lines) {
        verticalScrollBar()->setValue(std::max(0, line - shown_lines / 3));
    }
    const QRect place = cursorRect(start);
    // The rectangle is in viewport coordinates, so a negative left lies off to the left. With the
    // bar at 0, a start at 900 and a width of 600, the bar goes to 700 and the start stands 200
    // pixels in.
    if (place.left() < 0 || place.right() > viewport()->width()) {
        QScrollBar* across = horizontalScrollBar();
        across->setValue(across->value() + place.left() - viewport()->width() / 3);
    }
}

std::int32_t QtEditControl::line_count() const {
    return document()->blockCount();
}

std::int32_t QtEditControl::line_from_position(std::int32_t position) const {
    QTextBlock block = document()->findBlock(image_.char_from_byte(clamp_position(position)));
    if (!block.isValid()) {
        // A position that Qt places in no block counts as the last line.
        block = document()->lastBlock();
    }
    return block.blockNumber();
}

// Lines count from 0; one outside the document gives -1, not a clamped position.
std::int32_t QtEditControl::line_start(std::int32_t line) const {
    if (line < 0 || line >= document()->blockCount()) {
        return -1;
    }
    return image_.byte_from_char(document()->findBlockByNumber(line).position());
}

std::int32_t QtEditControl::first_visible_line() const {
    return firstVisibleBlock().blockNumber();
}

void QtEditControl::scroll_by(std::int32_t characters, std::int32_t lines) {
    QScrollBar* across = horizontalScrollBar();
    // Across, the bar counts pixels, so characters are measured by the width of an x; down, it
    // counts lines. Negative values scroll back.
    across->setValue(across->value() + characters * fontMetrics().horizontalAdvance(u'x'));
    QScrollBar* down = verticalScrollBar();
    down->setValue(down->value() + lines);
}

void QtEditControl::undo() {
    // The class name is needed here and in the three methods below: a plain call would call this
    // method again without end.
    QPlainTextEdit::undo();
}
void QtEditControl::cut() {
    QPlainTextEdit::cut();
}
void QtEditControl::copy() {
    QPlainTextEdit::copy();
}
void QtEditControl::paste() {
    // Qt passes the clipboard on to insertFromMimeData, where the limit is applied.
    QPlainTextEdit::paste();
}

void QtEditControl::use_system_fixed_font() {
    chosen_font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    show_font();
}

void QtEditControl::set_font(const EditFont& font) {
    chosen_font_ = qfont_of(font);
    show_font();
}

EditFont QtEditControl::current_font() const {
    // Gives the font without zoom, so a font read here and set again does not grow.
    return edit_font_of(chosen_font_);
}

void QtEditControl::set_word_wrap(bool on) {
    // Both settings change together: the first says where a line ends, the second where it may
    // break.
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(on ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
}

void QtEditControl::set_zoom(std::int32_t steps) {
    zoom_steps_ = steps;
    show_font();
}

// Each step a fifth larger (or smaller), never below a readable size.
void QtEditControl::show_font() {
    // Two steps scale by 1.44, so 10 points show as 14.4; six steps down would give about 3.3 and
    // are held at 4.
    const double scale = std::pow(1.2, zoom_steps_);
    QFont shown = chosen_font_;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (chosen_font_.pointSizeF() > 0) {
        shown.setPointSizeF(std::max(4.0, chosen_font_.pointSizeF() * scale));
    } else if (chosen_font_.pixelSize() > 0) {
        shown.setPixelSize(
            std::max(6, static_cast<int>(std::lround(chosen_font_.pixelSize() * scale))));
    }
    // setFont sends a FontChange at once; without the flag changeEvent would take the zoomed font
    // as the chosen one and zoom it again.
    showing_font_ = true;
    setFont(shown);
    showing_font_ = false;
}

void QtEditControl::set_name(const char* name) {
    const QString text = qstring_from_cp1251(name != nullptr ? name : "");
    // An unchanged name is not set again, so assistive tools get no needless notice.
    if (accessibleName() != text) {
        setAccessibleName(text);
    }
}

void QtEditControl::contextMenuEvent(QContextMenuEvent* event) {
    if (context_menu_ == nullptr || context_menu_->isEmpty()) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    context_menu_->exec(event->globalPos());
    // exec returns once the menu has closed; the keyboard then goes back to the editor.
    setFocus(Qt::PopupFocusReason);
}

void QtEditControl::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The highlight's format holds copies of the palette's colours, so it is built anew from
        // the new palette.
        show_highlight();
    } else if (event->type() == QEvent::FontChange && !showing_font_) {
        // A font given to the widget from outside counts as chosen.
        chosen_font_ = font();
        show_font();
    }
}

void QtEditControl::set_left_margin(std::int32_t pixels) {
    setViewportMargins(pixels, 0, 0, 0);
}

void QtEditControl::place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Negative sizes, as a very small window may yield, become zero.
    setGeometry(x, y, std::max(0, width), std::max(0, height));
    update();
}

void QtEditControl::focus() {
    setFocus(Qt::OtherFocusReason);
}

void QtEditControl::repaint_now() {
    // The text is drawn on the viewport, so that is what is painted, at once and not on the next
    // turn of the event loop.
    viewport()->repaint();
}

void QtEditControl::reserve_key(QKeyCombination key) {
    reserved_keys_.push_back(key);
}

bool QtEditControl::event(QEvent* event) {
    // Qt asks this before it tries shortcuts, and an accepted event keeps the key in the editor.
    // Ignoring it and skipping the base class, which may accept it, lets the window's shortcut
    // run.
    if (event->type() == QEvent::ShortcutOverride) {
        auto key = static_cast<QKeyEvent*>(event)->keyCombination();
        if (std::find(reserved_keys_.begin(), reserved_keys_.end(), key) != reserved_keys_.end()) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void QtEditControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        const QPoint caret = cursorRect().center();
        QContextMenuEvent shown(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
        // Called directly, so the keyboard opens the same menu as the mouse, at the caret.
        contextMenuEvent(&shown);
        event->accept();
        return;
    }
    bool inserts = !event->text().isEmpty() && event->text().front().isPrint();
    bool breaks = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A line end may take two bytes.
    std::int32_t needed = breaks ? 2 : inserts ? 1 : 0;
    // With one byte left a letter still fits but Enter does not. A selection lets the key through,
    // since typing replaces it. The refused key is accepted so that it does not travel on to the
    // parent.
    if (room_left() < needed && !textCursor().hasSelection()) {
        event->accept();
        return;
    }
    QString text = without_zero_characters(event->text());
    if (is_shift_enter(event) || text != event->text()) {
        auto modifiers = event->modifiers();
        if (is_shift_enter(event)) {
            modifiers &= ~Qt::ShiftModifier;
        }
        // The event is built again because its text and modifiers must differ from those received;
        // an ordinary key goes to Qt unchanged.
        QKeyEvent kept(event->type(), event->key(), modifiers, text, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&kept);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Only the committed text is filtered; the text still being composed and the range to replace are
// passed on as they came.
void QtEditControl::inputMethodEvent(QInputMethodEvent* event) {
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(without_zero_characters(event->commitString()), event->replacementStart(),
                         event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&kept);
}

bool QtEditControl::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() || QPlainTextEdit::canInsertFromMimeData(source);
}

void QtEditControl::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) {
        return;
    }
    QString text = without_zero_characters(source->text());
    QTextCursor cursor = textCursor();
    // The selected bytes will be replaced, so they count as room: a limit of 10 with 9 bytes used
    // and 3 selected leaves 4.
    std::int32_t room = room_left() + (image_.byte_from_char(cursor.selectionEnd()) -
                                       image_.byte_from_char(cursor.selectionStart()));
    // A line end may take two bytes; cut conservatively so the limit always holds.
    qsizetype fits = 0;
    // With room for 4, "ab", a line end and "cd" stop at the c: 1 + 1 + 2 bytes fill the room, and
    // fits is 3.
    for (std::int32_t bytes = 0; fits < text.size(); ++fits) {
        bytes += (text[fits] == u'\n' || text[fits] == u'\r') ? 2 : 1;
        if (bytes > room) {
            break;
        }
    }
    cursor.insertText(text.left(fits));
    setTextCursor(cursor);
}

void QtEditControl::dragEnterEvent(QDragEnterEvent* event) {
    // Files are looked for before the base class is asked, since it would treat the drag as text.
    // The move handler repeats this, as Qt asks again while the pointer moves.
    if (!local_files_of(event->mimeData()).empty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void QtEditControl::dragMoveEvent(QDragMoveEvent* event) {
    if (!local_files_of(event->mimeData()).empty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void QtEditControl::dropEvent(QDropEvent* event) {
    std::vector<std::string> files = local_files_of(event->mimeData());
    if (!files.empty()) {
        // Dropped files are taken even when no callback is set, so their names do not end up in
        // the text.
        event->acceptProposedAction();
        if (on_files_dropped) {
            on_files_dropped(std::move(files));
        }
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void QtEditControl::on_contents_change(int position, int removed, int added) {
    // Counts changes made by the program as well, so it stands before the check of setting_text_.
    ++edit_count_;
    if (highlight_.end > highlight_.start) {
        // Its bytes may have moved: better none than one in the wrong place.
        set_highlight(0, 0);
    }
    // The image already holds the new text; replacing here would apply the change twice.
    if (setting_text_) {
        return;
    }
    // The document counts a final paragraph end that the text does not hold; changes may
    // report it, so both counts are cut to the texts before and after.
    std::int32_t chars_before = image_.char_count();
    std::int32_t chars_after = document()->characterCount() - 1;
    // When "abc" is replaced by "hello", Qt may report 4 removed and 6 added; the cuts make that 3
    // and 5.
    removed = std::clamp(removed, 0, std::max(0, chars_before - position));
    added = std::clamp(added, 0, std::max(0, chars_after - position));
    // The reported change must explain the new length: 3 - 3 + 5 = 5 passes. If it does not, the
    // whole image is made again, which is slower but cannot leave the two out of step.
    if (position < 0 || position > chars_before || chars_before - removed + added != chars_after) {
        rebuild_image_from_widget();
    } else {
        QTextCursor span(document());
        span.setPosition(position);
        span.setPosition(position + added, QTextCursor::KeepAnchor);
        // selectedText gives paragraph ends as U+2029, as toRawText does in the rebuild, so the
        // image gets the same form by both ways.
        image_.replace(position, removed, units_of(span.selectedText()));
    }
    // Called after the image is updated, so the callback can already read the new bytes.
    if (on_edited) {
        on_edited();
    }
}

void QtEditControl::rebuild_image_from_widget() {
    QString text = document()->toRawText();
    // Emptied first, so that the whole document goes in as one insertion at 0.
    image_.set({});
    image_.replace(0, 0, units_of(text));
}

std::int32_t QtEditControl::room_left() const {
    return text_limit_ - image_.byte_count();
}

std::int32_t QtEditControl::clamp_position(std::int32_t position) const {
    return std::clamp(position, 0, image_.byte_count());
}

/*
 * Builds a modal dialog from a layout measured in dialog units and lets a procedure decide what
 * happens in it. The constructor makes, places and orders the controls; run then sends init,
 * enters the modal loop and returns the number that the procedure gave to end. Buttons, Enter,
 * Escape and the close box all turn into commands through send_command. None of them closes the
 * dialog on its own: that is left to end.
 */
#include "platform/qt/qt_template_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "platform/qt/qt_main_window.h"

namespace {

// The main window carries the program's large icon, "Icon1".
QIcon icon_named(const std::string& name, const QWidget* owner) {
    // Other names give an empty icon, and the label made for it stays blank.
    if (name != "Icon1") {
        return {};
    }
    return owner != nullptr ? owner->windowIcon() : QApplication::windowIcon();
}

QString from_cp1251(const char* text) {
    return QString::fromStdString(cp1251_to_utf8(text));
}

std::string to_cp1251(const QString& text) {
    return utf8_to_cp1251(text.toStdString());
}

// Dialog units to pixels from the font's average character width and its height.
struct DialogUnits {
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        // The average width of the 52 letters, rounded: 364 pixels / 26 is 14, and (14 + 1) / 2
        // gives 7. Both bases are at least 1, so a font without usable metrics does not collapse
        // the layout.
        const int alphabet =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        base_x = std::max(1, (alphabet / 26 + 1) / 2);
        base_y = std::max(1, metrics.height());
    }
    // Four horizontal units make one base width and eight vertical units one base height, rounded
    // to the nearest pixel. With a base_x of 7, 50 units give 352 / 4 = 88; with a base_y of 16,
    // 14 units give 228 / 8 = 28.
    int x(std::int32_t units) const { return (units * base_x + 2) / 4; }
    int y(std::int32_t units) const { return (units * base_y + 4) / 8; }
    int base_x;
    int base_y;
};

QFont dialog_font(const DialogLayout& layout) {
    QFont font(from_cp1251(layout.font_face.c_str()));
    font.setStyleHint(QFont::SansSerif);
    // Qt does not accept a point size of zero or less.
    font.setPointSize(std::max(1, layout.font_points));
    return font;
}

}  // namespace

QtTemplateDialog::QtTemplateDialog(QWidget* owner, const DialogLayout& layout,
                                   DialogProcedure procedure)
    : QDialog(owner), procedure_(procedure) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(from_cp1251(layout.title.c_str()));
    const QFont font = dialog_font(layout);
    setFont(font);
    const DialogUnits units(font);
    for (const DialogControl& control : layout.controls) {
        QWidget* widget = make_control(control, font);
        widget->setGeometry(units.x(control.x), units.y(control.y), units.x(control.width),
                            units.y(control.height));
        // An ID of -1 marks a control that cannot be addressed later. If an ID occurs twice,
        // emplace keeps the first control.
        if (control.id != -1) {
            items_.emplace(control.id, widget);
        }
        if (control.tab_stop) {
            tab_order_.push_back(widget);
        }
    }
    // Links each tab stop to the next, so Tab follows the order of the controls in the layout.
    for (std::size_t i = 1; i < tab_order_.size(); ++i) {
        setTabOrder(tab_order_[i - 1], tab_order_[i]);
    }
    // The size has to be fixed before the placing below, which centres and clamps the frame by it.
    setFixedSize(units.x(layout.width), units.y(layout.height));
    // Over the window it belongs to, so that it opens where the user looks; on the screen when
    // that window is not shown. Either way the whole dialog stays on the screen.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const bool over_owner = owner != nullptr && owner->isVisible() && !owner->isMinimized();
        QRect frame = frameGeometry();
        frame.moveCenter(over_owner ? owner->frameGeometry().center() : area.center());
        // On a screen from 0 to 1919 a frame of 400 can start at 1520 at most. For a frame wider
        // than the screen the inner max keeps the upper bound from falling below the lower, which
        // std::clamp requires, and the left edge stays visible.
        frame.moveLeft(std::clamp(frame.left(), area.left(),
                                  std::max(area.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), area.top(),
                                 std::max(area.top(), area.bottom() - frame.height() + 1)));
        move(frame.topLeft());
    }
}

// Makes the widget for one control as a child of the dialog, which then owns it; the caller sets
// its place.
QWidget* QtTemplateDialog::make_control(const DialogControl& control, QFont font) {
    const QString text = from_cp1251(control.text.c_str());
    switch (control.kind) {
        case DialogControlKind::centered_text:
        case DialogControlKind::wrapping_text: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            const bool centered = control.kind == DialogControlKind::centered_text;
            label->setAlignment(centered ? Qt::AlignHCenter | Qt::AlignTop
                                         : Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(!centered);
            return label;
        }
        case DialogControlKind::icon: {
            auto* label = new QLabel(this);
            label->setPixmap(icon_named(control.text, parentWidget()).pixmap(32, 32));
            return label;
        }
        case DialogControlKind::push_button:
        case DialogControlKind::default_push_button: {
            auto* button = new QPushButton(text, this);
            // Qt makes the buttons of a dialog auto-default, and the default would then move with
            // the focus. Here it stays where the layout put it, and keyPressEvent handles a
            // focused button.
            button->setAutoDefault(false);
            button->setFont(font);
            // Without a tab stop the button takes the focus only by a click.
            button->setFocusPolicy(control.tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
            if (control.kind == DialogControlKind::default_push_button) {
                button->setDefault(true);
                default_button_ = control.id;
            }
            const std::int32_t id = control.id;
            connect(button, &QPushButton::clicked, this,
                    [this, id] { send_command(static_cast<std::uint32_t>(id)); });
            return button;
        }
        case DialogControlKind::edit_field: {
            auto* field = new QLineEdit(text, this);
            field->setFrame(control.border);
            field->setFocusPolicy(control.tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
            return field;
        }
    }
    // A kind that is not handled above becomes a blank widget, so the constructor has no null to
    // deal with.
    return new QWidget(this);
}

// Finds the control's type at run time, as only QWidget pointers are stored; an unknown ID changes
// nothing.
void QtTemplateDialog::set_item_text(std::int32_t id, const char* text) {
    const auto found = items_.find(id);
    if (found == items_.end()) {
        return;
    }
    const QString value = from_cp1251(text);
    if (auto* label = qobject_cast<QLabel*>(found->second)) {
        label->setText(value);
    } else if (auto* field = qobject_cast<QLineEdit*>(found->second)) {
        field->setText(value);
    } else if (auto* button = qobject_cast<QPushButton*>(found->second)) {
        button->setText(value);
    }
}

// Copies the text as CP1251, cut to fit, and returns its length without the terminator. With a
// size of 5, "abcdef" is stored as "abcd" and 4 is returned. An unknown ID gives an empty string,
// and a size of zero or less leaves the buffer untouched.
std::int32_t QtTemplateDialog::item_text(std::int32_t id, char* buffer, std::int32_t size) const {
    if (size <= 0) {
        return 0;
    }
    std::string text;
    if (const auto found = items_.find(id); found != items_.end()) {
        if (const auto* label = qobject_cast<const QLabel*>(found->second)) {
            text = to_cp1251(label->text());
        } else if (const auto* field = qobject_cast<const QLineEdit*>(found->second)) {
            text = to_cp1251(field->text());
        } else if (const auto* button = qobject_cast<const QPushButton*>(found->second)) {
            text = to_cp1251(button->text());
        }
    }
    const auto copied = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

void QtTemplateDialog::set_title(const char* text) {
    setWindowTitle(from_cp1251(text));
}

std::string QtTemplateDialog::title() const {
    return to_cp1251(windowTitle());
}

void QtTemplateDialog::end(std::int32_t result) {
    done(result);
}

std::int32_t QtTemplateDialog::run() {
    // The procedure answers init with true to have the first tab stop focused, and with false to
    // leave the focus as it is.
    if (procedure_(*this, {DialogMessage::init, 0})) {
        focus_first_tab_stop();
    }
    const std::int32_t result = exec();
    // The owner takes the keyboard back, as it does when a modal dialog ends.
    if (QWidget* owner = parentWidget()) {
        owner->activateWindow();
    }
    return result;
}

void QtTemplateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
}

void QtTemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Shift and the keypad flag are let through, since the keypad's Enter carries that flag;
    // combinations with Ctrl, Alt or Meta go to Qt.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button with an ID wins over the default button, and dialog_enter_command is
        // sent only when there is neither.
        std::int32_t id = default_button_ != -1 ? default_button_ : dialog_enter_command;
        for (const auto& [item_id, widget] : items_) {
            if (widget == focusWidget() && qobject_cast<QPushButton*>(widget)) {
                id = item_id;
            }
        }
        send_command(static_cast<std::uint32_t>(id));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        send_command(dialog_escape_command);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Qt's close box ends up here. As the base method is not called, the dialog stays open until the
// procedure calls end.
void QtTemplateDialog::reject() {
    send_command(dialog_escape_command);
}

void QtTemplateDialog::send_command(std::uint32_t command) {
    procedure_(*this, {DialogMessage::command, command});
}

void QtTemplateDialog::focus_first_tab_stop() {
    if (tab_order_.empty()) {
        return;
    }
    tab_order_.front()->setFocus(Qt::TabFocusReason);
    // As the dialog manager does, so that typing replaces the field's text.
    if (auto* field = qobject_cast<QLineEdit*>(tab_order_.front())) {
        field->selectAll();
    }
}

std::int32_t run_dialog(MainWindow* owner, const DialogLayout& layout, DialogProcedure procedure) {
    // An owner that is null or of another class gives a dialog without a parent, centred on the
    // primary screen. The call blocks until the dialog has ended, and the dialog is destroyed on
    // return.
    QtTemplateDialog dialog(dynamic_cast<QtMainWindow*>(owner), layout, procedure);
    return dialog.run();
}

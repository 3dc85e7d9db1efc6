/*
 * Turns Qt's events into WindowEvent records for one window procedure, while menus, keys, timers
 * and placement are set by calls from the other side. Menu actions, shortcuts, keys matched by
 * place, timers, drops, edits and size changes all meet in deliver. Menu items carry their command
 * number as a property, by which later calls find them, so a menu has to be built before the keys
 * that belong to its items. Closing takes two steps: a close request is only reported to the
 * procedure, and destroy then hides the window and reports its end.
 */
#include "platform/qt/qt_main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>

#include "platform/qt/check_menu_item.h"
#include "platform/qt/late_keys.h"
#include "platform/qt/physical_keys.h"
#include "platform/qt/qt_edit_control.h"
#include "platform/qt/qt_status_bar.h"
#include "platform/qt/qt_text.h"

namespace {

QString from_cp1251(const char* text) {
    return qstring_from_cp1251(text != nullptr ? text : "");
}

// The QAction property that holds the command number; find_item and insert_menu_item recognise
// items by it.
constexpr const char* command_property = "kivo_command";

// The client area: the children are placed by the window procedure on every size change.
class ClientArea final : public QWidget {
public:
    explicit ClientArea(QtMainWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Reports the client area's own size, which leaves out the menu bar, and does so after the
        // base class has handled the event.
        owner_->deliver_client_size();
    }

private:
    QtMainWindow* owner_;
};

// A side of the rectangle less the frame, computed without overflow whatever the rectangle
// holds, and never below the usable minimum.
int window_side(std::int32_t low, std::int32_t high, int frame, std::int32_t minimum) {
    // Widened before subtracting: from -2147483648 to 2147483647 the side is 4294967295, too large
    // for 32 bits, and the clamp brings it down to QWIDGETSIZE_MAX. An ordinary 100 to 900 with a
    // frame of 16 gives 784, or the minimum where that is larger.
    const std::int64_t side = static_cast<std::int64_t>(high) - low - frame;
    return static_cast<int>(std::clamp<std::int64_t>(side, minimum, QWIDGETSIZE_MAX));
}

// With the default empty frame this is the size used until the real frame is known;
// fit_frame_into_requested_rect then asks again with the measured one.
QSize unframed_size(const WindowRect& rect, QSize frame = {0, 0}) {
    return {window_side(rect.left, rect.right, frame.width(), minimum_window_width),
            window_side(rect.top, rect.bottom, frame.height(), minimum_window_height)};
}

WindowEvent event_of(WindowMessage message, std::uint16_t id = 0) {
    WindowEvent event;
    event.message = message;
    event.id = id;
    return event;
}

}  // namespace

// Builds the window without showing it or sending the create event. That event comes from
// create_main_window, when the object is complete and the procedure can call back into it.
QtMainWindow::QtMainWindow(WindowProcedure procedure, const WindowRect& rect, const char* caption)
    : procedure_(procedure),
      requested_rect_(rect),
      client_(new ClientArea(this)),
      file_watch_(
          new QtFileWatch([this] { deliver(event_of(WindowMessage::file_changed)); }, this)),
      context_menu_(new QMenu(this)) {
    setCentralWidget(client_);
    setAcceptDrops(true);
    set_title(caption);
    setMinimumSize(minimum_window_width, minimum_window_height);
    move(rect.left, rect.top);
    resize(unframed_size(rect));
    // Key presses reach the focused widget first; the filter sees them for the accelerators.
    qApp->installEventFilter(this);
    install_check_menu_items();
    // F10 opens the menu bar, as on every desktop a screen reader user knows.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &QtMainWindow::open_menu_bar);
    // When the bar gains the focus its highlighted title may not be settled yet, so the check
    // waits for the next pass of the event loop.
    focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == menuBar()) {
            QTimer::singleShot(0, this, &QtMainWindow::return_focus_from_idle_menu_bar);
        }
    });
}

// The base classes delete the child widgets after this class's own members are gone. Without these
// two steps a focus change or an event during that time could reach the procedure, or run the
// lambda on a half-destroyed window.
QtMainWindow::~QtMainWindow() {
    procedure_ = nullptr;
    disconnect(focus_watch_);
}

// Creates the control on the first call and returns the same one afterwards. Files dropped on it
// arrive as the same drop_files event that dropEvent sends for the window itself.
EditControl* QtMainWindow::create_edit_control() {
    if (edit_ == nullptr) {
        edit_ = new QtEditControl(client_);
        edit_->set_context_menu(context_menu_);
        // Keys registered before the control existed are handed over here and later ones by
        // make_shortcut, so the two calls may come in either order.
        for (QKeyCombination key : accelerator_keys_) {
            edit_->reserve_key(key);
        }
        edit_->on_files_dropped = [this](std::vector<std::string> files) {
            WindowEvent event = event_of(WindowMessage::drop_files);
            event.dropped_files = std::move(files);
            deliver(event);
        };
        edit_->on_edited = [this] { deliver(event_of(WindowMessage::edited)); };
    }
    return edit_;
}

StatusBar* QtMainWindow::create_status_bar(const char* text) {
    if (status_ == nullptr) {
        status_ = new QtStatusBar(client_, text);
    }
    return status_;
}

void QtMainWindow::append_menu_popup(const char* label) {
    menuBar()->addMenu(from_cp1251(label));
}

// The action belongs to the window, and its triggered signal fires for a choice in the menu as
// well as for its shortcut, so both deliver the same command.
QAction* QtMainWindow::make_action(std::uint16_t command, const char* label) {
    auto* action = new QAction(from_cp1251(label), this);
    action->setProperty(command_property, command);
    connect(action, &QAction::triggered, this,
            [this, command] { deliver(event_of(WindowMessage::command, command)); });
    return action;
}

// Adds to the popup appended last, so append_menu_popup has to come first; with no popup the item
// is dropped. The key is text such as "Ctrl+S" and becomes the item's shortcut only: it enters
// neither the reserved keys nor the maps searched by place.
void QtMainWindow::append_menu_item(std::uint16_t command, const char* label, const char* key) {
    QList<QAction*> popups = menuBar()->actions();
    if (popups.isEmpty()) {
        return;
    }
    QAction* action = make_action(command, label);
    if (key != nullptr && *key != '\0') {
        action->setShortcut(QKeySequence::fromString(QString::fromLatin1(key)));
    }
    popups.last()->menu()->addAction(action);
}

// Puts the menu bar's own action into the context menu, so a later change of label, check mark or
// visibility shows in both. A command without a menu item adds nothing.
void QtMainWindow::append_context_menu_item(std::uint16_t command) {
    if (QAction* item = find_item(command)) {
        context_menu_->addAction(item);
    }
}

void QtMainWindow::append_context_menu_separator() {
    context_menu_->addSeparator();
}

void QtMainWindow::append_menu_separator() {
    QList<QAction*> popups = menuBar()->actions();
    if (!popups.isEmpty()) {
        popups.last()->menu()->addSeparator();
    }
}

// Places the new item in front of the first one with before_command, searching popups from left to
// right. If there is none, the item goes to the end of the first popup.
void QtMainWindow::insert_menu_item(std::uint16_t before_command, std::uint16_t command,
                                    const char* label) {
    QList<QAction*> popups = menuBar()->actions();
    if (popups.isEmpty()) {
        return;
    }
    for (QAction* popup : popups) {
        for (QAction* item : popup->menu()->actions()) {
            QVariant id = item->property(command_property);
            // Separators have no command property, and an invalid QVariant converts to 0; without
            // the validity test a search for command 0 would stop at a separator.
            if (id.isValid() && id.toUInt() == before_command) {
                popup->menu()->insertAction(item, make_action(command, label));
                return;
            }
        }
    }
    popups.first()->menu()->addAction(make_action(command, label));
}

// Searches the items directly under each popup of the menu bar, hidden ones included, and returns
// the first match or null. The setters pass that on as false when the command has no item.
QAction* QtMainWindow::find_item(std::uint16_t command) const {
    for (QAction* popup : menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) {
            QVariant id = item->property(command_property);
            if (id.isValid() && id.toUInt() == command) {
                return item;
            }
        }
    }
    return nullptr;
}

bool QtMainWindow::set_menu_item_label(std::uint16_t command, const char* label) {
    QAction* item = find_item(command);
    if (item != nullptr) {
        item->setText(from_cp1251(label));
    }
    return item != nullptr;
}

bool QtMainWindow::set_menu_item_checked(std::uint16_t command, bool checked) {
    QAction* item = find_item(command);
    if (item != nullptr) {
        item->setCheckable(true);
        // Setting the mark from code does not emit triggered, so no command is delivered.
        item->setChecked(checked);
    }
    return item != nullptr;
}

bool QtMainWindow::hide_menu_item(std::uint16_t command) {
    QAction* item = find_item(command);
    if (item != nullptr) {
        item->setVisible(false);
    }
    return item != nullptr;
}

// Qt's key codes for capital letters equal their ASCII codes: 'G' is 71, the same as Qt::Key_G.
// Letters therefore have to be passed as capitals.
void QtMainWindow::add_accelerator(char key, std::uint16_t command) {
    add_shortcut(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(key)), command);
}

void QtMainWindow::add_shift_accelerator(char key, std::uint16_t command) {
    add_shortcut(
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, static_cast<Qt::Key>(key)),
        command);
}

void QtMainWindow::add_function_key_accelerator(int number, std::uint16_t command) {
    if (number >= 1 && number <= 12) {
        // Number 5 gives Key_F1 + 4, which is Key_F5. Numbers outside 1 to 12 are ignored.
        make_shortcut(QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + number - 1)), command);
    }
}

// Removes every registered key, including those given to menu items by append_menu_item or
// set_menu_item_key, so that a new set can be added from nothing. The F10 shortcut is not in
// shortcuts_ and stays.
void QtMainWindow::clear_accelerators() {
    for (QShortcut* shortcut : shortcuts_) {
        delete shortcut;
    }
    shortcuts_.clear();
    for (QAction* popup : menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) {
            item->setShortcuts({});
        }
    }
    accelerator_keys_.clear();
    accelerator_commands_.clear();
    shift_accelerator_commands_.clear();
    if (edit_ != nullptr) {
        edit_->clear_reserved_keys();
    }
}

// Replaces all the item's keys, also those added by make_shortcut, with the given one; null or
// empty text leaves it with none.
bool QtMainWindow::set_menu_item_key(std::uint16_t command, const char* key) {
    QAction* item = find_item(command);
    if (item != nullptr) {
        item->setShortcut(key != nullptr && *key != '\0'
                              ? QKeySequence::fromString(QString::fromLatin1(key))
                              : QKeySequence());
    }
    return item != nullptr;
}

void QtMainWindow::add_escape_accelerator(std::uint16_t command) {
    make_shortcut(QKeyCombination(Qt::Key_Escape), command);
}

// The menu item of the command, where there is one, answers to the key itself: a second
// shortcut on the same key would leave Qt with two and it would run neither.
void QtMainWindow::make_shortcut(QKeyCombination combination, std::uint16_t command) {
    // This is why items come before accelerators: a key registered while its item does not exist
    // yet gets a QShortcut of its own, and giving the item the same key later would make the two
    // clash.
    if (QAction* item = find_item(command)) {
        QList<QKeySequence> keys = item->shortcuts();
        if (!keys.contains(QKeySequence(combination))) {
            keys.push_back(QKeySequence(combination));
            item->setShortcuts(keys);
        }
    } else {
        auto* shortcut = new QShortcut(QKeySequence(combination), this);
        shortcuts_.push_back(shortcut);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { deliver(event_of(WindowMessage::command, command)); });
    }
    // Remembered for an edit control that is created later; one that exists is told at once.
    accelerator_keys_.push_back(combination);
    if (edit_ != nullptr) {
        edit_->reserve_key(combination);
    }
}

void QtMainWindow::add_shortcut(QKeyCombination combination, std::uint16_t command) {
    make_shortcut(combination, command);
    // Ctrl++ wants Shift on most keyboards: the key that carries it answers without Shift too.
    if (combination.key() == Qt::Key_Plus) {
        make_shortcut(QKeyCombination(combination.keyboardModifiers(), Qt::Key_Equal), command);
    }
    // Files the command under its key for run_accelerator_by_place, with Ctrl and Ctrl+Shift kept
    // apart. Registering the same key again replaces the command there. Escape and function keys
    // go straight to make_shortcut and are not entered.
    auto& by_place = combination.keyboardModifiers() == Qt::ControlModifier
                         ? accelerator_commands_
                         : shift_accelerator_commands_;
    by_place[static_cast<int>(combination.key())] = command;
}

void QtMainWindow::open_menu_bar() {
    QList<QAction*> popups = menuBar()->actions();
    if (popups.isEmpty()) {
        return;
    }
    // As a menu opened by its mnemonic: open, with its first item highlighted.
    menuBar()->setActiveAction(popups.first());
    QMenu* first = popups.first()->menu();
    // Separators, hidden items and disabled items are passed over, so the highlight lands on
    // something that can be chosen.
    for (QAction* item : first->actions()) {
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            first->setActiveAction(item);
            break;
        }
    }
}

// The menu bar holds the focus only while one of its titles is highlighted; a bar left with
// the focus and nothing highlighted would take the next letters as its mnemonics unseen.
void QtMainWindow::return_focus_from_idle_menu_bar() {
    // Each condition guards a case where the focus must stay: it has already moved on, a title is
    // highlighted, a menu is open, or there is no edit control to receive it.
    if (QApplication::focusWidget() == menuBar() && menuBar()->activeAction() == nullptr &&
        QApplication::activePopupWidget() == nullptr && edit_ != nullptr) {
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

void QtMainWindow::set_icons(const char* const* large_xpm, const char* const* small_xpm) {
    QIcon icon;
    icon.addPixmap(QPixmap(large_xpm));
    icon.addPixmap(QPixmap(small_xpm));
    setWindowIcon(icon);
}

void QtMainWindow::set_title(const char* text) {
    title_ = from_cp1251(text);
    show_title();
}

// Returns the caption as it was set, without the asterisk that show_title puts before it.
std::string QtMainWindow::title() const {
    return cp1251_from_qstring(title_);
}

void QtMainWindow::set_modified_mark(bool on) {
    modified_mark_ = on;
    show_title();
}

void QtMainWindow::show_title() {
    setWindowTitle(modified_mark_ ? QStringLiteral("*") + title_ : title_);
}

// Right and bottom are exclusive, as in the requested rectangle: a frame at 100 that is 800 wide
// ends at 900, where QRect::right() would say 899.
WindowRect QtMainWindow::window_rect() const {
    QRect frame = frameGeometry();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void QtMainWindow::show() {
    QMainWindow::show();
    fit_frame_into_requested_rect();
}

// Widens the requested rectangle together with the window, since fit_frame_into_requested_rect
// compares the two and would take a difference for the user's resizing. With left 100, right 500
// and a bar of 600, right becomes 700.
void QtMainWindow::widen_to_menu_bar() {
    fit_menu_bar_ = true;
    QSize size = unframed_size(requested_rect_);
    if (size.width() < menu_bar_width()) {
        requested_rect_.right = requested_rect_.left + menu_bar_width();
        resize(unframed_size(requested_rect_));
    }
}

// The width at which the bar shows every title, with no "»" for those that do not fit.
int QtMainWindow::menu_bar_width() const {
    return menuBar()->sizeHint().width();
}

// The stored rectangle includes the frame, which is known only once the window manager has
// framed the shown window: at once on some platforms, with a later move event on X11.
void QtMainWindow::fit_frame_into_requested_rect() {
    // Zero in both directions means that there is no frame yet; the attempt is repeated at the
    // next move event.
    QSize frame_extra = frameGeometry().size() - size();
    if (frame_fitted_ || frame_extra.isNull()) {
        return;
    }
    // Set before resizing and moving, as the move event they cause comes back to this method.
    frame_fitted_ = true;
    if (windowState() != Qt::WindowNoState || size() != unframed_size(requested_rect_)) {
        return;  // the user or a command has sized the window meanwhile
    }
    // A requested 800 by 600 with a frame of 16 by 39 leaves 784 by 561 inside, subject to the
    // minimums. If the window was to fit its menu bar, the width does not drop below the bar's.
    QSize size = unframed_size(requested_rect_, frame_extra);
    resize(std::max(fit_menu_bar_ ? menu_bar_width() : 1, size.width()), size.height());
    move(requested_rect_.left, requested_rect_.top);
}

void QtMainWindow::show_maximized() {
    showMaximized();
}

void QtMainWindow::show_minimized() {
    showMinimized();
}

// The close runs from the event loop, after the caller has returned. The timer is tied to the
// window, so nothing happens if it is gone by then.
void QtMainWindow::post_close() {
    QTimer::singleShot(0, this, [this] { close(); });
}

// Works once: the flag is set first, so a call from within the destroy event returns at once. The
// timers are stopped before that event, which leaves none to fire after it.
void QtMainWindow::destroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    for (auto [id, qt_id] : timers_) {
        killTimer(qt_id);
    }
    timers_.clear();
    hide();
    deliver(event_of(WindowMessage::destroy));
}

// An ID has one timer at most, so starting it again replaces the running one. A negative interval
// counts as 0, which fires on each pass of the event loop; if Qt cannot start a timer, the ID
// stays unused.
void QtMainWindow::start_timer(std::uint16_t id, std::int32_t interval_ms) {
    stop_timer(id);
    int qt_id = startTimer(std::max(0, interval_ms), Qt::PreciseTimer);
    if (qt_id != 0) {
        timers_[id] = qt_id;
    }
}

void QtMainWindow::stop_timer(std::uint16_t id) {
    auto running = timers_.find(id);
    if (running != timers_.end()) {
        killTimer(running->second);
        timers_.erase(running);
    }
}

// The single way to the procedure, silent once the destructor has cleared the pointer.
void QtMainWindow::deliver(const WindowEvent& event) {
    if (procedure_ != nullptr) {
        procedure_(*this, event);
    }
}

void QtMainWindow::deliver_client_size() {
    WindowEvent event = event_of(WindowMessage::size);
    event.size_kind = size_kind();
    event.client_width = client_->width();
    event.client_height = client_->height();
    deliver(event);
}

SizeKind QtMainWindow::size_kind() const {
    // Asked first because a maximized window that is minimized keeps both states in Qt, and it has
    // to count as minimized.
    if (isMinimized()) {
        return SizeKind::minimized;
    }
    return isMaximized() ? SizeKind::maximized : SizeKind::restored;
}

bool QtMainWindow::event(QEvent* event) {
    // Qt would let a keypad digit stand in for the main keyboard's; the accelerators want the
    // main keyboard's digits only, so taking the key here keeps it from any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::KeypadModifier) && key->key() >= Qt::Key_0 &&
            key->key() <= Qt::Key_9) {
            event->accept();
            return true;
        }
    }
    bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Move && isVisible()) {
        fit_frame_into_requested_rect();
    }
    return handled;
}

// Installed on the application, so it sees the events of every object. The order matters: a key
// taken as late or as an accelerator goes no further and is not reported as a reader key, while a
// reader key is reported and still reaches its control.
bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (redeliver_late_key(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        run_accelerator_by_place(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        is_reader_key(watched, *static_cast<QKeyEvent*>(event))) {
        deliver(event_of(WindowMessage::reader_key));
    }
    return QMainWindow::eventFilter(watched, event);
}

// A key press at the focused control of this window (its parents see it again when it is
// left), while an assistive technology listens.
bool QtMainWindow::is_reader_key(QObject* watched, const QKeyEvent& key) const {
    // A modifier or lock key on its own is not reported; a combination is, through its other key.
    switch (key.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        default:
            break;
    }
    return QAccessible::isActive() && watched == QApplication::focusWidget() &&
           QApplication::activeWindow() == this && QApplication::activeModalWidget() == nullptr;
}

// Under a Cyrillic layout Ctrl+G arrives as Ctrl+Г, which no shortcut matches: the key's place
// decides instead, with the same rules as the shortcuts (this window active, no modal dialog).
bool QtMainWindow::run_accelerator_by_place(const QKeyEvent& key) {
    // The modifiers must match exactly, so AltGr combinations and keypad keys, which add modifiers
    // of their own, are left to Qt.
    const bool shifted = key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    if ((key.modifiers() != Qt::ControlModifier && !shifted) ||
        QApplication::activeModalWidget() != nullptr || QApplication::activeWindow() != this) {
        return false;
    }
    std::optional<Qt::Key> latin = latin_key_of(key);
    if (!latin) {
        return false;
    }
    // For Ctrl+Г the place gives Key_G, 71, and the command stored by add_accelerator('G', ...) is
    // found. Returning true then keeps the press from its control.
    const auto& by_place = shifted ? shift_accelerator_commands_ : accelerator_commands_;
    auto command = by_place.find(static_cast<int>(*latin));
    if (command == by_place.end()) {
        return false;
    }
    deliver(event_of(WindowMessage::command, command->second));
    return true;
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    // Refused for now: the procedure decides, and the window goes away only when destroy is
    // called.
    event->ignore();
    deliver(event_of(WindowMessage::close));
}

void QtMainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Sent besides the client area's resize events, because minimizing or restoring need not
    // change the client size while size_kind does change.
    if (event->type() == QEvent::WindowStateChange) {
        deliver_client_size();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        deliver(event_of(WindowMessage::set_focus));
    }
}

void QtMainWindow::watch_file(const std::string& name) {
    file_watch_->watch(name);
}

void QtMainWindow::timerEvent(QTimerEvent* event) {
    // Translates Qt's timer number back to the caller's. Returning right after delivery is needed,
    // as the procedure may start or stop timers and so change the map being walked.
    for (auto [id, qt_id] : timers_) {
        if (qt_id == event->timerId()) {
            deliver(event_of(WindowMessage::timer, id));
            return;
        }
    }
    QMainWindow::timerEvent(event);
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag that carries local files is accepted; others are refused before a drop can
    // happen.
    if (!local_files_of(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void QtMainWindow::dropEvent(QDropEvent* event) {
    WindowEvent dropped = event_of(WindowMessage::drop_files);
    dropped.dropped_files = local_files_of(event->mimeData());
    if (!dropped.dropped_files.empty()) {
        event->acceptProposedAction();
        deliver(dropped);
    }
}

std::unique_ptr<MainWindow> create_main_window(WindowProcedure procedure, const WindowRect& rect,
                                               const char* caption) {
    // The procedure receives create before the caller has the pointer, so it has to work with the
    // window passed to it.
    auto window = std::make_unique<QtMainWindow>(procedure, rect, caption);
    window->deliver(event_of(WindowMessage::create));
    return window;
}

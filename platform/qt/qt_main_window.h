/*
 * Joins Qt's window class to the MainWindow interface: callers steer the window through the public
 * overrides, and Qt's protected handlers send what happens back through deliver. The maps lead
 * from keys and timers to the caller's numbers, and the flags let closing and frame fitting happen
 * once. The client area, file watch and context menu are children of the window, so Qt deletes
 * them and the raw pointers own nothing.
 */
#pragma once
// MainWindow over QMainWindow. Its events reach the window procedure; the menu bar and the
// shortcuts are built by the procedure's caller through the interface.

#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <map>

#include "platform/main_window.h"
#include "platform/qt/qt_file_watch.h"

class QtEditControl;
class QtStatusBar;

class QtMainWindow final : public QMainWindow, public MainWindow {
public:
    QtMainWindow(WindowProcedure procedure, const WindowRect& rect, const char* caption);
    ~QtMainWindow() override;

    EditControl* create_edit_control() override;
    StatusBar* create_status_bar(const char* text) override;

    void append_menu_popup(const char* label) override;
    void append_menu_item(std::uint16_t command, const char* label, const char* key) override;
    void append_menu_separator() override;
    void insert_menu_item(std::uint16_t before_command, std::uint16_t command,
                          const char* label) override;
    bool set_menu_item_label(std::uint16_t command, const char* label) override;
    bool set_menu_item_checked(std::uint16_t command, bool checked) override;
    bool hide_menu_item(std::uint16_t command) override;
    void append_context_menu_item(std::uint16_t command) override;
    void append_context_menu_separator() override;
    void add_accelerator(char key, std::uint16_t command) override;
    void add_shift_accelerator(char key, std::uint16_t command) override;
    void add_escape_accelerator(std::uint16_t command) override;
    void add_function_key_accelerator(int number, std::uint16_t command) override;
    void clear_accelerators() override;
    bool set_menu_item_key(std::uint16_t command, const char* key) override;

    void set_icons(const char* const* large_xpm, const char* const* small_xpm) override;
    void set_title(const char* text) override;
    std::string title() const override;
    void set_modified_mark(bool on) override;
    WindowRect window_rect() const override;
    void show() override;
    void widen_to_menu_bar() override;
    void show_maximized() override;
    void show_minimized() override;
    void post_close() override;
    void destroy() override;

    void start_timer(std::uint16_t id, std::int32_t interval_ms) override;
    void stop_timer(std::uint16_t id) override;
    void watch_file(const std::string& name) override;

    // Delivers an event to the window procedure.
    void deliver(const WindowEvent& event);
    // Public because the client area calls it from its resizeEvent.
    void deliver_client_size();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* make_action(std::uint16_t command, const char* label);
    QAction* find_item(std::uint16_t command) const;
    void add_shortcut(QKeyCombination combination, std::uint16_t command);
    void make_shortcut(QKeyCombination combination, std::uint16_t command);
    void open_menu_bar();
    void return_focus_from_idle_menu_bar();
    SizeKind size_kind() const;
    void fit_frame_into_requested_rect();
    int menu_bar_width() const;
    bool run_accelerator_by_place(const QKeyEvent& key);
    bool is_reader_key(QObject* watched, const QKeyEvent& key) const;
    void show_title();

    // Null from the start of the destructor, which turns deliver into a no-op.
    WindowProcedure procedure_;
    // The outer rectangle asked for, frame included; widen_to_menu_bar may move its right side.
    WindowRect requested_rect_;
    QWidget* client_;
    // Null until create_edit_control is called, so its users test it first.
    QtEditControl* edit_ = nullptr;
    QtStatusBar* status_ = nullptr;
    std::vector<QKeyCombination> accelerator_keys_;
    // Holds only keys that had no menu item when registered; the others live in the item's
    // QAction.
    std::vector<QShortcut*> shortcuts_;
    // Filled by add_shortcut alone, and searched when a layout hides the Latin letter.
    std::map<int, std::uint16_t> accelerator_commands_;  // Latin key -> command
    std::map<int, std::uint16_t> shift_accelerator_commands_;  // the same with Ctrl+Shift
    std::map<std::uint16_t, int> timers_;  // our ID -> Qt's
    QtFileWatch* file_watch_;
    QMenu* context_menu_;
    // Kept so that the destructor can cut it before the children are deleted.
    QMetaObject::Connection focus_watch_;
    // Set at the start of destroy; from then on closeEvent lets Qt close the window.
    bool destroyed_ = false;
    // Set when a real frame is first seen, even if the window is then left at its size.
    bool frame_fitted_ = false;
    bool fit_menu_bar_ = false;  // the window stays as wide as the menu bar needs
    QString title_;
    bool modified_mark_ = false;
};

#pragma once
// The one top-level window. The platform turns its events into calls of the window procedure
// given at creation; the procedure does the system's work through this interface.
//
// Menu labels, titles and paths are Windows-1251. A menu label holds '&' before its mnemonic.
// A menu key is written as Qt's portable key text does it ("Ctrl+N", "Ctrl+Shift+G", "Ctrl++").

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EditControl;
class StatusBar;

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

// The smallest window that still shows its menu bar and a few lines of text.
inline constexpr std::int32_t minimum_window_width = 200;
inline constexpr std::int32_t minimum_window_height = 120;

enum class WindowMessage : std::uint8_t {
    create,        // inside create_main_window, before it returns
    size,          // the client area changed size or the window was minimised
    set_focus,     // the window became active
    close,         // close box, system menu, Alt+F4 or post_close; the window stays until destroy
    destroy,       // inside destroy
    command,       // a menu item or an accelerator: id is the command
    timer,         // id is the timer
    drop_files,    // files dropped on the window or the editor
    edited,        // the editor's text was changed by an edit (never by set_text)
    file_changed,  // the file watch_file names changed on disk, or another took its name
    // A key reached the focused control while a screen reader follows the desktop: a key the
    // reader will speak, neither an accelerator nor a modifier alone.
    reader_key,
};

enum class SizeKind : std::uint8_t { restored, minimized, maximized };

struct WindowEvent {
    WindowMessage message = WindowMessage::command;
    std::uint16_t id = 0;
    SizeKind size_kind = SizeKind::restored;
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    std::vector<std::string> dropped_files;  // Windows-1251 paths, in drop order
};

class MainWindow;
using WindowProcedure = std::function<void(MainWindow& window, const WindowEvent& event)>;

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // The two children; each is created once and owned by the window.
    virtual EditControl* create_edit_control() = 0;
    virtual StatusBar* create_status_bar(const char* text) = 0;

    // The menu bar: popups in order, items appended to the last popup.
    virtual void append_menu_popup(const char* label) = 0;
    // key: the key the item shows beside its label and tells a screen reader, and answers to
    // while this window is active (never while a modal dialog is open); empty for none.
    virtual void append_menu_item(std::uint16_t command, const char* label, const char* key) = 0;
    virtual void append_menu_separator() = 0;
    // Inserts a text item before the item with command before_command in whichever popup holds
    // it; appends it to the first popup when there is no such item.
    virtual void insert_menu_item(std::uint16_t before_command, std::uint16_t command,
                                  const char* label) = 0;
    // Gives the item with command a new label; false when the menu has no such item.
    virtual bool set_menu_item_label(std::uint16_t command, const char* label) = 0;
    // Shows or removes a check mark beside the item with command; false when the menu has no
    // such item.
    virtual bool set_menu_item_checked(std::uint16_t command, bool checked) = 0;
    // Hides the item with command, which still anchors insertions; false when the menu has
    // no such item.
    virtual bool hide_menu_item(std::uint16_t command) = 0;
    // The edit control's context menu (the Menu key, Shift+F10, the right button): the menu
    // bar's item with command, appended; nothing when the menu bar has no such item.
    virtual void append_context_menu_item(std::uint16_t command) = 0;
    virtual void append_context_menu_separator() = 0;
    // Ctrl plus key ('A'..'Z', a digit of the main keyboard, '+' or '-') sends command; a
    // letter or digit by the key's place on the keyboard, whatever the layout; '+' also on the
    // key that carries it with Shift ('=') and on the keypad. Accelerators act only while this
    // window is active, so never while a modal dialog is open. A menu item of the command made
    // before answers to the key.
    virtual void add_accelerator(char key, std::uint16_t command) = 0;
    // The same with Ctrl and Shift together.
    virtual void add_shift_accelerator(char key, std::uint16_t command) = 0;
    // Escape alone sends command, under the same rules.
    virtual void add_escape_accelerator(std::uint16_t command) = 0;
    // The function key F<number> alone sends command, under the same rules.
    virtual void add_function_key_accelerator(int number, std::uint16_t command) = 0;
    // Every accelerator removed, and every menu item's key, for a new set of keys.
    virtual void clear_accelerators() = 0;
    // The key a menu item shows and answers to (as append_menu_item's); false when the menu
    // has no such item.
    virtual bool set_menu_item_key(std::uint16_t command, const char* key) = 0;

    // The large (32x32) and small (16x16) icons, as XPM images.
    virtual void set_icons(const char* const* large_xpm, const char* const* small_xpm) = 0;
    virtual void set_title(const char* text) = 0;
    // The title as set, without the mark of unsaved changes.
    virtual std::string title() const = 0;
    // While on, the window shows "*" before its title.
    virtual void set_modified_mark(bool on) = 0;
    // The rectangle in screen coordinates, frame included.
    virtual WindowRect window_rect() const = 0;
    virtual void show() = 0;
    // Before show: widens the window when the menu bar would not show every title on one line.
    virtual void widen_to_menu_bar() = 0;
    virtual void show_maximized() = 0;
    virtual void show_minimized() = 0;
    // Delivers WindowMessage::close after the current event has been handled.
    virtual void post_close() = 0;
    // Hides the window for good and delivers WindowMessage::destroy.
    virtual void destroy() = 0;

    // Timer ticks arrive as WindowMessage::timer with the id; starting a running timer
    // restarts it. An interval of 0 ticks as often as the event loop allows.
    virtual void start_timer(std::uint16_t id, std::int32_t interval_ms) = 0;
    // Changes on disk to the file (a file-system name, or empty for none) arrive as
    // WindowMessage::file_changed, also after it was replaced by a rename; the editor's own
    // saves among them.
    virtual void watch_file(const std::string& name) = 0;
    virtual void stop_timer(std::uint16_t id) = 0;
};

// Creates the window at rect (frame included) with its caption; delivers
// WindowMessage::create before returning. Returns nullptr when the window cannot be made.
std::unique_ptr<MainWindow> create_main_window(WindowProcedure procedure, const WindowRect& rect,
                                               const char* caption);

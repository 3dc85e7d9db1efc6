#pragma once
// Modal dialogs laid out from a template. Places and sizes are dialog units of the dialog's
// font: a horizontal unit is a quarter of the font's average character width, a vertical unit
// an eighth of its height. Texts are Windows-1251. While a dialog is open the main window's
// accelerators do not act, and its timers keep ticking.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MainWindow;

enum class DialogControlKind : std::uint8_t {
    centered_text,
    wrapping_text,  // left-aligned, broken into lines to fit its width
    icon,           // text names the icon resource
    push_button,
    default_push_button,  // Enter presses it
    edit_field,           // one line, scrolling horizontally
};

struct DialogControl {
    DialogControlKind kind = DialogControlKind::centered_text;
    std::int32_t id = -1;
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool tab_stop = false;
    bool border = false;
};

// Centred on the owner window while it is shown, else on the screen's working area, and kept
// whole on the screen; width and height are the client area's.
struct DialogLayout {
    std::string title;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string font_face;
    std::int32_t font_points = 10;
    std::vector<DialogControl> controls;
};

// A button press, Enter or Escape arrives as a command whose full parameter is the control id
// (Enter: the focused push button, else the default push button, else 1; Escape and the title
// bar's close box: 2). The dialog stays open until its procedure ends it.
enum class DialogMessage : std::uint8_t { init, command };
struct DialogEvent {
    DialogMessage message = DialogMessage::init;
    std::uint32_t command = 0;
};
inline constexpr std::int32_t dialog_enter_command = 1;
inline constexpr std::int32_t dialog_escape_command = 2;

// True when the event is the command of control id.
inline bool is_command(const DialogEvent& event, std::int32_t id) {
    return event.message == DialogMessage::command && id >= 0 &&
           event.command == static_cast<std::uint32_t>(id);
}

class Dialog {
public:
    virtual ~Dialog() = default;
    virtual void set_item_text(std::int32_t id, const char* text) = 0;
    // At most size - 1 bytes of the item's text and a zero byte; returns the bytes copied.
    virtual std::int32_t item_text(std::int32_t id, char* buffer, std::int32_t size) const = 0;
    virtual void set_title(const char* text) = 0;
    virtual std::string title() const = 0;
    // Closes the dialog; run_dialog returns result.
    virtual void end(std::int32_t result) = 0;
};

// Returns whether it handled the event. For init, true asks the platform to put the focus on
// the first tab stop.
using DialogProcedure = std::function<bool(Dialog& dialog, const DialogEvent& event)>;

// Runs the dialog modally over owner; returns the result it ended with, or -1 when it could not
// be made.
std::int32_t run_dialog(MainWindow* owner, const DialogLayout& layout, DialogProcedure procedure);

#pragma once
// The status bar along the bottom of the main window, one text wide.

#include <cstdint>
#include <string>

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // text is Windows-1251.
    virtual void set_text(const char* text) = 0;
    virtual std::string text() const = 0;
    // Places the bar along the bottom edge of the client area.
    virtual void place_along_bottom() = 0;
    virtual std::int32_t height() const = 0;
    // The name a screen reader gives the bar (Windows-1251).
    virtual void set_name(const char* name) = 0;
};

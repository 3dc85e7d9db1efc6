#pragma once
// The status bar along the bottom of the main window. It has one part; the
// simple-mode text is kept but never shown, since the bar never enters simple mode.

#include <cstdint>
#include <string>

inline constexpr std::int32_t status_part_simple = 255;

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // part 0 is the shown part, status_part_simple the simple-mode text; text is Windows-1251.
    virtual void set_text(std::int32_t part, const char* text) = 0;
    virtual std::string text(std::int32_t part) const = 0;
    // Places the bar along the bottom edge of the client area.
    virtual void place_along_bottom() = 0;
    virtual std::int32_t height() const = 0;
};

#pragma once
// The main window's menu bar: eleven popups and their items, in order. Texts are UTF-8, the
// source form; the shell hands them to the platform in Windows-1251.

#include <array>
#include <cstdint>
#include <span>

inline constexpr std::uint16_t main_menu_id = 201;
inline constexpr std::uint16_t menu_separator = 0;

struct MenuItem {
    std::uint16_t command = menu_separator;
    const char* text = "";  // label, then a tab and the shortcut hint where there is one
};

struct MenuPopup {
    const char* label = "";
    std::span<const MenuItem> items;
};

extern const std::array<MenuPopup, 11> main_menu;

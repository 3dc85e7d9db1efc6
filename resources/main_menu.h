#pragma once
// The main window's menu bar: eleven popups and their items, in order, made from the command
// table and the voice settings' list. Texts are UTF-8, the source form; the shell hands them to
// the platform in Windows-1251.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/commands.h"

inline constexpr std::uint16_t main_menu_id = 201;

struct MenuPopup {
    const char* label = "";
    Popup popup = Popup::entry;
};

extern const std::array<MenuPopup, popup_count> main_menu;

struct MenuEntry {
    std::uint16_t command = menu_separator;
    const char* label = "";
    std::string key;  // the key the item shows ("Ctrl+N", "Ctrl+Shift+G"); empty: none
};

// The items of one popup, in order, separators included, with the keys of the scheme.
std::vector<MenuEntry> menu_entries(Popup popup, KeyScheme scheme = KeyScheme::kivo);
// The key a command's item shows in the scheme: its edit control's key where it has one.
std::string key_hint(const Command& command, KeyScheme scheme);

// The edit control's context menu: items of the menu bar by command, separators as
// menu_separator.
std::span<const std::uint16_t> context_menu_commands();

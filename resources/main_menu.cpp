/*
 * Builds the menu's contents as data, with no calls to the platform. The popup labels are a fixed
 * array, while menu_entries gathers one popup's items afresh on each call and asks key_hint for
 * the text of each command's key in the chosen scheme.
 */
#include "resources/main_menu.h"

#include "resources/voice_setting_items.h"

std::string key_hint(const Command& command, KeyScheme scheme) {
    const CommandKey own = key_in(command, scheme);
    const char key = command.edit_key != 0 ? command.edit_key : own.key;
    if (key == 0) {
        return "";
    }
    if (key == escape_key) {
        return "Esc";
    }
    if (key == f3_key) {
        return "F3";
    }
    // The shift flag belongs to the scheme's key, so it is ignored when edit_key is shown. Key 'G'
    // with shift and no edit_key gives "Ctrl+Shift+G".
    return std::string(own.shift && command.edit_key == 0 ? "Ctrl+Shift+" : "Ctrl+") + key;
}

const std::array<MenuPopup, popup_count> main_menu = {{
    {"&Вход", Popup::entry},
    {"&Търсач", Popup::search},
    {"&Глас", Popup::voice},
    {"&Настройки", Popup::settings},
    {"&Изказ", Popup::utterance},
    {"&Други", Popup::periods},
    {"Поле&зни", Popup::editing},
    {"Зна&ци", Popup::font},
    {"О&бем", Popup::size},
    {"Помо&щ", Popup::help},
    {"&Авторът", Popup::author},
}};

std::span<const std::uint16_t> context_menu_commands() {
    static constexpr std::uint16_t commands[] = {
        command_id::cut, command_id::copy,  command_id::paste,
        menu_separator,  command_id::speak, command_id::speak_from_caret,
    };
    return commands;
}

std::vector<MenuEntry> menu_entries(Popup popup, KeyScheme scheme) {
    std::vector<MenuEntry> entries;
    // Voice settings come first, so a popup's command rows follow them.
    for (const VoiceSettingItem& item : voice_setting_items) {
        if (item.menu == popup) {
            entries.push_back({item.id, item.label, ""});
        }
    }
    for (const Command& command : commands()) {
        if (command.menu == popup) {
            entries.push_back({command.id, command.label, key_hint(command, scheme)});
        }
    }
    return entries;
}

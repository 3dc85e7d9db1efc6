#include "resources/main_menu.h"

#include "resources/command_ids.h"

namespace {

// The 44 voice settings.
constexpr MenuItem settings_items[] = {
    {command_id::normal_speed, "Нормална скорост"},
    {command_id::slightly_faster, "Малко по-бързо"},
    {command_id::fast, "Бързо"},
    {command_id::faster, "По-бързо"},
    {command_id::very_fast, "Много бързо"},
    {command_id::fastest, "Свръхбързо"},
    {command_id::slow, "Бавно"},
    {command_id::slightly_slower, "Малко по-бавно"},
    {command_id::slower, "Още по-бавно"},
    {command_id::very_slow, "Много бавно"},
    {command_id::slowest, "Свръхбавно"},
    {command_id::normal_timbre, "Обикновен тембър"},
    {command_id::deep_voice, "Дебел глас"},
    {command_id::deeper_voice, "По-дебел"},
    {command_id::still_deeper_voice, "Още по-дебел глас"},
    {command_id::very_deep_voice, "Много дебел глас"},
    {command_id::deepest_voice, "Най-дебел глас"},
    {command_id::thin_voice, "Тънък глас"},
    {command_id::slightly_thinner_voice, "Малко по-тънък"},
    {command_id::thinner_voice, "Средно по-тънък"},
    {command_id::still_thinner_voice, "Още по-тънък глас"},
    {command_id::very_thin_voice, "Много тънък глас"},
    {command_id::thinnest_voice, "Най-тънък глас"},
    {command_id::no_transition, "Без преход"},
    {command_id::normal_transition, "Нормален преход"},
    {command_id::long_transition, "Удължен преход"},
    {command_id::longer_transition, "По-удължен преход"},
    {command_id::longest_transition, "Много дълъг преход"},
};

constexpr MenuItem utterance_items[] = {
    {command_id::utterance_15, "15 знака"},   {command_id::utterance_30, "30 знака"},
    {command_id::utterance_60, "60 знака"},   {command_id::utterance_120, "120 знака"},
    {command_id::utterance_240, "240 знака"},
};

constexpr MenuItem period_items[] = {
    {command_id::varied_periods, "Различни периоди"},
    {command_id::periods_1, "Периоди: 1"},
    {command_id::periods_2, "Периоди: 2"},
    {command_id::periods_3, "Периоди: 3"},
    {command_id::periods_4, "Периоди: 4"},
    {command_id::periods_5, "Периоди: 5"},
    {command_id::periods_7, "Периоди: 7"},
    {command_id::periods_10, "Периоди: 10"},
    {command_id::periods_13, "Периоди: 13"},
    {command_id::periods_17, "Периоди: 17"},
    {command_id::periods_21, "Периоди: 21"},
};

std::span<const MenuItem> voice_settings_items(Popup popup) {
    switch (popup) {
        case Popup::settings:
            return settings_items;
        case Popup::utterance:
            return utterance_items;
        case Popup::periods:
            return period_items;
        default:
            return {};
    }
}

// The key an item shows: the edit control's own where the command has one, else its key.
std::string key_hint(const Command& command) {
    const char key = command.edit_key != 0 ? command.edit_key : command.key;
    if (key == 0) {
        return "";
    }
    if (key == escape_key) {
        return "Esc";
    }
    return std::string(command.shift ? "Ctrl+Shift+" : "Ctrl+") + key;
}

}  // namespace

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

std::vector<MenuEntry> menu_entries(Popup popup) {
    std::vector<MenuEntry> entries;
    for (const MenuItem& item : voice_settings_items(popup)) {
        entries.push_back({item.command, item.text, ""});
    }
    for (const Command& command : commands()) {
        if (command.menu == popup) {
            entries.push_back({command.id, command.label, key_hint(command)});
        }
    }
    return entries;
}

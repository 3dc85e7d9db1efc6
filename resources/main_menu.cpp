#include "resources/main_menu.h"

#include "resources/command_ids.h"

namespace {

constexpr MenuItem entry_items[] = {
    {command_id::new_document, "&Нов свитък\tCtrl+N"},
    {menu_separator, ""},
    {command_id::open, "&Отвори...\tCtrl+O"},
    {command_id::open_mik, "&Отвори МИК...\tCtrl+M"},
    {command_id::reload_document, "&Презареди\tCtrl+P"},
    {command_id::save, "Запи&ши\tCtrl+F"},
    {command_id::save_as, "Запази &като...\tCtrl+K"},
    {menu_separator, ""},
    {command_id::exit, "И&зход\tCtrl+1"},
};

constexpr MenuItem search_items[] = {
    {command_id::search, "&Опростен...\tCtrl+Q"},
    {command_id::search_again, "&Пак търси\tCtrl+W"},
};

constexpr MenuItem voice_items[] = {
    {command_id::speak, "&Говори\tCtrl+G"},
    {command_id::stop_speaking, "&Млъкни\tCtrl+H"},
    {menu_separator, ""},
    {command_id::reload_voice, "&Презареди глас"},
    {command_id::forward, "&Напред\tCtrl+0"},
    {command_id::back, "Наза&д\tCtrl+9"},
    // Our own additions, after the design's items.
    {menu_separator, ""},
    {command_id::speak_from_caret, "Говори от &курсора\tCtrl+Shift+G"},
    {command_id::save_speech, "Запиши &звука...\tCtrl+Shift+S"},
    {command_id::stop_saving_speech, "&Спри записа\tCtrl+Shift+H"},
};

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

constexpr MenuItem editing_items[] = {
    {command_id::undo, "О&тмени\tCtrl+Z"},      {command_id::cut, "&Режи\tCtrl+X"},
    {command_id::copy, "&Запомни\tCtrl+C"},     {command_id::paste, "&Лепи\tCtrl+V"},
    {command_id::maximize, "&Уголеми\tCtrl+E"}, {command_id::minimize, "&Скрий\tCtrl+S"},
};

constexpr MenuItem font_items[] = {
    {command_id::font, "&Смени..."},
};

constexpr MenuItem size_items[] = {
    {command_id::statistics, "&Обем на словото...\tCtrl+B"},
};

constexpr MenuItem help_items[] = {
    {command_id::version, "Накратко..."},
    {command_id::long_help, "Надълго..."},
    {command_id::synthesis_help, "Как да накараме машината да говори като човек?"},
};

constexpr MenuItem author_items[] = {
    {command_id::resume, "Търси работа..."},
};

}  // namespace

const std::array<MenuPopup, 11> main_menu = {{
    {"&Вход", entry_items},
    {"&Търсач", search_items},
    {"&Глас", voice_items},
    {"&Настройки", settings_items},
    {"&Изказ", utterance_items},
    {"&Други", period_items},
    {"Поле&зни", editing_items},
    {"Зна&ци", font_items},
    {"О&бем", size_items},
    {"Помо&щ", help_items},
    {"&Авторът", author_items},
}};

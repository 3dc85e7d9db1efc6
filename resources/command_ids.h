#pragma once
// The command IDs that menu items and accelerators send to the main window, by name: the
// menu table, the accelerator table, the router and the commands all use these names.

#include <cstdint>

namespace command_id {

// The first popup: documents and the window.
inline constexpr std::uint16_t last_document = 205;  // the last document of the previous run
inline constexpr std::uint16_t first_recent_document = 7000;
inline constexpr std::uint16_t last_recent_document = 7010;
inline constexpr std::uint16_t new_document = 9071;
inline constexpr std::uint16_t open = 9074;
inline constexpr std::uint16_t open_mik = 9075;
inline constexpr std::uint16_t reload_document = 9065;
inline constexpr std::uint16_t save = 9172;
inline constexpr std::uint16_t save_as = 9072;
inline constexpr std::uint16_t exit = 9073;
// Our own: shown above "И&зход" while unsaved text of an ended editor waits.
inline constexpr std::uint16_t restore_unsaved_text = 9194;
// Our own: a book or document opened as a new text.
inline constexpr std::uint16_t open_book = 9195;

// Search.
inline constexpr std::uint16_t search = 9079;
inline constexpr std::uint16_t search_again = 9080;

// Speaking.
inline constexpr std::uint16_t speak = 9082;
inline constexpr std::uint16_t stop_speaking = 9083;
inline constexpr std::uint16_t reload_voice = 9081;
inline constexpr std::uint16_t forward = 9084;
inline constexpr std::uint16_t back = 9085;
// Our own additions to "&Глас".
inline constexpr std::uint16_t speak_from_caret = 9190;
inline constexpr std::uint16_t save_speech = 9191;
inline constexpr std::uint16_t stop_saving_speech = 9192;
inline constexpr std::uint16_t stop_speaking_now = 9193;
inline constexpr std::uint16_t show_stress = 9196;

// The text's size, in "&Настройки" after the voice settings.
inline constexpr std::uint16_t larger_text = 9300;
inline constexpr std::uint16_t smaller_text = 9301;
inline constexpr std::uint16_t normal_text_size = 9302;
inline constexpr std::uint16_t word_wrap = 9303;

// The voice settings of "&Настройки", "&Изказ" and "&Други": one range, 9086 to 9129; each
// item is a row of resources/voice_setting_items.h.
inline constexpr std::uint16_t first_voice_setting = 9086;
inline constexpr std::uint16_t last_voice_setting = 9129;

// Editing and the window.
inline constexpr std::uint16_t undo = 9070;
inline constexpr std::uint16_t cut = 9076;
inline constexpr std::uint16_t copy = 9078;
inline constexpr std::uint16_t paste = 9077;
inline constexpr std::uint16_t maximize = 9000;
inline constexpr std::uint16_t minimize = 9010;

// Information.
inline constexpr std::uint16_t font = 9068;
inline constexpr std::uint16_t statistics = 9066;
inline constexpr std::uint16_t version = 9069;
inline constexpr std::uint16_t long_help = 9130;
inline constexpr std::uint16_t resume = 9131;
inline constexpr std::uint16_t synthesis_help = 9132;

constexpr bool is_recent_document(std::uint16_t id) {
    return id >= first_recent_document && id <= last_recent_document;
}
constexpr bool is_voice_setting(std::uint16_t id) {
    return id >= first_voice_setting && id <= last_voice_setting;
}

}  // namespace command_id

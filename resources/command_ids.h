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

// The voice settings of "&Настройки", "&Изказ" and "&Други": one range, 9086 to 9129.
inline constexpr std::uint16_t first_voice_setting = 9086;
inline constexpr std::uint16_t normal_speed = 9088;
inline constexpr std::uint16_t slightly_faster = 9108;
inline constexpr std::uint16_t fast = 9109;
inline constexpr std::uint16_t faster = 9087;
inline constexpr std::uint16_t very_fast = 9110;
inline constexpr std::uint16_t fastest = 9086;
inline constexpr std::uint16_t slow = 9089;
inline constexpr std::uint16_t slightly_slower = 9111;
inline constexpr std::uint16_t slower = 9090;
inline constexpr std::uint16_t very_slow = 9091;
inline constexpr std::uint16_t slowest = 9102;
inline constexpr std::uint16_t normal_timbre = 9092;
inline constexpr std::uint16_t deep_voice = 9093;
inline constexpr std::uint16_t deeper_voice = 9120;
inline constexpr std::uint16_t still_deeper_voice = 9121;
inline constexpr std::uint16_t very_deep_voice = 9125;
inline constexpr std::uint16_t deepest_voice = 9094;
inline constexpr std::uint16_t thin_voice = 9095;
inline constexpr std::uint16_t slightly_thinner_voice = 9119;
inline constexpr std::uint16_t thinner_voice = 9122;
inline constexpr std::uint16_t still_thinner_voice = 9123;
inline constexpr std::uint16_t very_thin_voice = 9124;
inline constexpr std::uint16_t thinnest_voice = 9096;
inline constexpr std::uint16_t no_transition = 9097;
inline constexpr std::uint16_t normal_transition = 9098;
inline constexpr std::uint16_t long_transition = 9099;
inline constexpr std::uint16_t longer_transition = 9100;
inline constexpr std::uint16_t longest_transition = 9101;
inline constexpr std::uint16_t utterance_15 = 9107;
inline constexpr std::uint16_t utterance_30 = 9103;
inline constexpr std::uint16_t utterance_60 = 9104;
inline constexpr std::uint16_t utterance_120 = 9105;
inline constexpr std::uint16_t utterance_240 = 9106;
inline constexpr std::uint16_t varied_periods = 9118;
inline constexpr std::uint16_t periods_1 = 9112;
inline constexpr std::uint16_t periods_2 = 9113;
inline constexpr std::uint16_t periods_3 = 9114;
inline constexpr std::uint16_t periods_4 = 9115;
inline constexpr std::uint16_t periods_5 = 9116;
inline constexpr std::uint16_t periods_7 = 9117;
inline constexpr std::uint16_t periods_10 = 9126;
inline constexpr std::uint16_t periods_13 = 9127;
inline constexpr std::uint16_t periods_17 = 9128;
inline constexpr std::uint16_t periods_21 = 9129;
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

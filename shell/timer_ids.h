#pragma once
// The main window's timers, each by its name; a tick comes to the window procedure with the
// timer's ID. The typed messages keep the design's 502; our own timers keep the numbers they
// have always had.

#include <cstdint>

namespace timer_id {

inline constexpr std::uint16_t typing = 502;  // the typed message dialogs
inline constexpr std::uint16_t speaking_watch = 9082;
inline constexpr std::uint16_t speech_saving = 9191;
inline constexpr std::uint16_t recovery = 9200;
inline constexpr std::uint16_t recovery_check = 9201;  // whether the last refresh was written

}  // namespace timer_id

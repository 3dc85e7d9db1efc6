#pragma once
// The short messages of the status line, which tell the user what has just happened.

#include "platform/cp1251_literal.h"

namespace status_message {
inline constexpr const char* speaking = "Говоря..."_cp1251;
inline constexpr const char* stopped = "Млъкнах."_cp1251;
inline constexpr const char* stopped_now = "Спрях веднага."_cp1251;
inline constexpr const char* finished = "Изговорих всичко."_cp1251;
inline constexpr const char* found = "Намерих."_cp1251;
inline constexpr const char* nothing_more_found = "Не намирам повече."_cp1251;
inline constexpr const char* document_saved = "Записах свитъка."_cp1251;
inline constexpr const char* speech_saved = "Записах звука."_cp1251;
inline constexpr const char* speech_not_saved = "Не можах да запиша звука."_cp1251;
inline constexpr const char* speech_saving_cancelled = "Прекъснах записа на звука."_cp1251;
inline constexpr const char* voice_reloaded = "Презаредих гласа."_cp1251;
inline constexpr const char* voice_not_reloaded = "Не можах да презаредя гласа."_cp1251;
}  // namespace status_message

class StatusBar;

// Shows text (Windows-1251) in the status line; nothing while the window has none.
void show_status(StatusBar* status_bar, const char* text);

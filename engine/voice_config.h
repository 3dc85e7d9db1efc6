#pragma once
// The voice configuration "osnova_kivo.txt": settings, then the tables, then the output
// settings. The voice loader opens the file and calls these around the table loaders.
//
// A token missing at the end of the file, or of the wrong kind, ends the reading of the file:
// every member whose token was not read keeps its value. A word longer than its member is cut
// to the member's size.

#include <cstdint>
#include <cstdio>

#include "engine/speech_engine.h"

// The ranges a configuration's values are held to; a value outside its range is replaced by
// the nearest bound with one warning on standard error. Zero, negative and not-a-number
// factors and steps keep their meaning (off, or no cross-fade) and are left alone.
inline constexpr std::int32_t output_length_limit = 20'000'000;  // samples: 15 min at 22,050 Hz
inline constexpr std::int32_t work_length_limit = 1'000'000;     // samples per work buffer
inline constexpr std::int32_t periods_limit = 255;               // a row's count has 8 bits
inline constexpr float factor_low = 0.1f;                        // speed and timbre factors
inline constexpr float factor_high = 10.0f;
inline constexpr float step_low = 0.001f;  // transition steps: a cross-fade of 1,000 periods
inline constexpr float transition_scale_low = 0.1f;
inline constexpr float transition_scale_high = 10.0f;

// Tokens 1 to 29, the trace lines, then the package step (read or build). False when the
// tokens ended before the 29th.
bool read_voice_settings(SpeechEngine& engine, std::FILE* file);

// Tokens 30 to 35: one integer and two words that are ignored, then output_path, write_wav and
// play. False when the tokens ended before the 35th.
bool read_output_settings(SpeechEngine& engine, std::FILE* file);

// Tokens 36 to 38, which a voice may add: the number words file, the intonation file and the
// stress file. A token that is missing, or "-", names no file; the extension then stays off.
void read_extension_settings(SpeechEngine& engine, std::FILE* file);

#pragma once
// The ranges a voice configuration's values are held to, for its reader and for the sound
// list's transition steps.

#include <cstdint>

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

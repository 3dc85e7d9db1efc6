#pragma once
// Resampling of a tonal period by the factor timbre_factor.

#include <cstdint>

#include "engine/speech_engine.h"

// True when timbre_factor is a finite positive factor. Any other value leaves sounds unresampled
// and repeat counts undivided, as if timbre were off.
bool timbre_factor_usable(float factor);

// Writes the resampled period to dst from index on (cut at dst_size) and returns the number of
// samples written; 0 means the fetch goes on without timbre. The samples around the period's
// ends are taken cyclically: before the first comes the last, after the last the first.
std::int32_t resample_timbre(SpeechEngine& engine, const char* name, std::uint32_t index,
                             std::int16_t* dst, std::uint32_t dst_size);

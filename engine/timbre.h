#pragma once
// Resampling of a tonal period by the factor timbre_factor.

#include <cstdint>

// True when timbre_factor is a finite positive factor. Any other value leaves sounds unresampled
// and repeat counts undivided, as if timbre were off.
bool timbre_factor_usable(float factor);

// Writes the n samples of src, resampled by the usable factor, to out (cut at room, which
// is at least 1) and returns the number of samples written; 0 means the fetch goes on without
// timbre. The samples around the period's ends are taken cyclically: before the first comes the
// last, after the last the first.
std::int32_t resample_timbre(float factor, const std::int16_t* src, std::uint32_t n,
                             std::int16_t* out, std::uint32_t room);

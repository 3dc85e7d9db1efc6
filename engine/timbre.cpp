#include "engine/timbre.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The period repeats, so its neighbours beyond either end are its own samples from the other
// end. An empty period has only silence around it.
struct CyclicPeriod {
    const std::int16_t* samples;
    std::int32_t length;

    std::int32_t at(std::int64_t k) const {
        if (length == 0) {
            return 0;
        }
        if (k < 0 || k >= length) {
            k = ((k % length) + length) % length;
        }
        return samples[k];
    }
};

}  // namespace

bool timbre_factor_usable(float factor) {
    return std::isfinite(factor) && factor > 0.0f;
}

std::int32_t resample_timbre(float factor, const std::int16_t* src, std::uint32_t n,
                             std::int16_t* out, std::uint32_t room) {
    const double length = static_cast<double>(n) * static_cast<double>(factor);
    constexpr std::int32_t longest = std::numeric_limits<std::int32_t>::max();
    const std::int32_t m = length >= longest ? longest : static_cast<std::int32_t>(length);
    const CyclicPeriod period{src, static_cast<std::int32_t>(n)};

    out[0] = static_cast<std::int16_t>((period.at(0) + period.at(1)) / 2);
    if (m <= 1) {
        return m;
    }
    // With m == 2 the loop still writes sample 1, so every returned sample is written.
    const std::uint32_t written = std::min(static_cast<std::uint32_t>(m), room);
    const double step = static_cast<double>(m) < static_cast<double>(n)
                            ? length / static_cast<double>(n)
                            : static_cast<double>(n) / length;
    double p = 0.0;
    for (std::uint32_t j = 1; j < written; ++j) {
        const std::int64_t k = static_cast<std::int64_t>(p);
        const std::int32_t sum = k >= 1 && k + 1 < period.length
                                     ? src[k - 1] + src[k] + src[k + 1]
                                     : period.at(k - 1) + period.at(k) + period.at(k + 1);
        out[j] = static_cast<std::int16_t>(sum / 3);
        p += step;
    }
    return static_cast<std::int32_t>(written);
}

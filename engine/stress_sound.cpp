#include "engine/stress_sound.h"

#include <algorithm>
#include <cmath>

namespace {

StressMark mark_of(const SpeechEngine& engine, int i) {
    if (!engine.text.stress.loaded || i < 0 || i >= plan_capacity) {
        return stress_none;
    }
    return static_cast<StressMark>(engine.buffers.plan_stress[i]);
}

// The stressed or the unstressed one of a pair of factors, by the mark of plan[i].
float by_mark(const SpeechEngine& engine, int i, float stressed, float unstressed) {
    switch (mark_of(engine, i)) {
        case stress_stressed:
            return stressed;
        case stress_unstressed:
            return unstressed;
        default:
            return 1.0f;
    }
}

template <typename Wide>
std::int16_t scaled(std::int16_t sample, Wide scale) {
    const Wide value = (sample * scale + (1 << 14)) >> 15;
    return static_cast<std::int16_t>(std::clamp<Wide>(value, -32768, 32767));
}

// In blocks of a fixed length, which the compiler turns into vector arithmetic: every vowel's
// samples pass through here.
template <typename Wide>
void scale_samples(std::int16_t* samples, std::uint32_t count, Wide scale) {
    std::uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        for (std::uint32_t j = k; j < k + 16; ++j) {
            samples[j] = scaled(samples[j], scale);
        }
    }
    for (; k < count; ++k) {
        samples[k] = scaled(samples[k], scale);
    }
}

}  // namespace

float stress_length(const SpeechEngine& engine, int i) {
    const Stress& stress = engine.text.stress;
    return by_mark(engine, i, stress.stressed_length, stress.unstressed_length);
}

float stress_gain(const SpeechEngine& engine, int i) {
    const Stress& stress = engine.text.stress;
    return by_mark(engine, i, stress.stressed_gain, stress.unstressed_gain);
}

void apply_gain(std::int16_t* samples, std::uint32_t count, float gain) {
    if (gain == 1.0f) {
        return;
    }
    // In 1/32768ths, so that the loop is integer arithmetic. A gain up to 2 keeps a sample
    // times the scale inside 32 bits; the greater ones, up to 4, need 64.
    const std::int32_t scale =
        static_cast<std::int32_t>(std::lround(std::clamp(gain, 0.0f, 4.0f) * 32768.0f));
    if (scale <= 2 * 32768) {
        scale_samples<std::int32_t>(samples, count, scale);
    } else {
        scale_samples<std::int64_t>(samples, count, scale);
    }
}

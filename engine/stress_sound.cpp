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
    // In 1/32768ths, so that the loop is integer arithmetic; gains are at most 4.
    const std::int32_t scale =
        static_cast<std::int32_t>(std::lround(std::clamp(gain, 0.0f, 4.0f) * 32768.0f));
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int32_t value = (samples[k] * scale + (1 << 14)) >> 15;
        samples[k] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    }
}

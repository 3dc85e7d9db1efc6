#include "engine/stress_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/sound_table.h"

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
        case stress_reduced:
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

// The sound plan[i] was reduced from, or -1 when it was not reduced or keeps all of its
// reduced sound.
SoundCode reduced_origin(const SpeechEngine& engine, int i) {
    const Stress& stress = engine.text.stress;
    if (mark_of(engine, i) != stress_reduced || !(stress.reduce_share < 1.0f)) {
        return -1;
    }
    const SoundCode code = engine.buffers.plan[i];
    for (int k = 0; k < stress.reduced_sound_count; ++k) {
        if (stress.reduced_sounds[k] == code) {
            return stress.reduced_origins[k];
        }
    }
    return -1;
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

void mix_reduced_origin(SpeechEngine& engine, int i, std::int16_t* period, std::uint32_t length) {
    const SoundCode origin = reduced_origin(engine, i);
    std::int16_t* other = engine.buffers.work_buffers[work_reduced_origin].get();
    if (origin < 0 || origin >= engine.sound.sound_rows || length == 0 || !other) {
        return;
    }
    const std::uint32_t other_length =
        fetch_segment(engine, engine.sound.sound_table[origin].file_name, 0, other,
                      static_cast<std::uint32_t>(engine.buffers.buffer_work_length));
    if (other_length == 0) {
        return;
    }
    // In 1/32768ths, as apply_gain; the other period is stretched to this one's length by
    // picking its nearest earlier sample. Two periods whose waves are not in step partly
    // cancel: the mix is brought back to the loudness between theirs.
    const float share = std::clamp(engine.text.stress.reduce_share, 0.0f, 1.0f);
    const std::int32_t scale = static_cast<std::int32_t>(std::lround(share * 32768.0f));
    double own_energy = 0, other_energy = 0, mixed_energy = 0;
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::int32_t at = other[static_cast<std::uint64_t>(k) * other_length / length];
        const std::int32_t mixed = (period[k] * scale + at * (32768 - scale) + (1 << 14)) >> 15;
        own_energy += static_cast<double>(period[k]) * period[k];
        other_energy += static_cast<double>(at) * at;
        mixed_energy += static_cast<double>(mixed) * mixed;
        period[k] = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
    }
    const double wanted = share * std::sqrt(own_energy) + (1 - share) * std::sqrt(other_energy);
    if (mixed_energy > 0) {
        apply_gain(period, length, static_cast<float>(wanted / std::sqrt(mixed_energy)));
    }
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

#include "engine/stress_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/sound_table.h"

// Every stressed and unstressed vowel's samples pass through the loops below; where the
// processor has AVX2 they run on twice as many samples at a time. The choice is made while
// the program is being linked at start, before ThreadSanitizer's runtime is up, which it does
// not survive: its builds take the plain loops.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define WIDE_WHERE_AVAILABLE __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_WHERE_AVAILABLE
#endif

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

// A scale below 1 fits 16 bits, and so does what it makes of a sample: the multiply is one of
// 16-bit numbers, and nothing needs clamping.
std::int16_t scaled_down(std::int16_t sample, std::int16_t scale) {
    return static_cast<std::int16_t>((sample * scale + (1 << 14)) >> 15);
}

template <typename Wide>
std::int16_t scaled(std::int16_t sample, Wide scale) {
    const Wide value = (sample * scale + (1 << 14)) >> 15;
    return static_cast<std::int16_t>(std::clamp<Wide>(value, -32768, 32767));
}

// In blocks of a fixed length, which the compiler turns into vector arithmetic: every vowel's
// samples pass through here.
template <auto scaled, typename Scale>
[[gnu::always_inline]] inline void scale_samples(std::int16_t* samples, std::uint32_t count,
                                                 Scale scale) {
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

template <typename Sum>
struct Summed {
    Sum own = 0;
    Sum other = 0;
    Sum mixed = 0;
};
using Energies = Summed<double>;

// A square of a 16-bit sample is at most 2^30, so the sums of up to 2^23 of them stay below
// 2^53: summed as integers they are exact, and the same as the doubles summed in order.
constexpr std::uint32_t exact_integer_sums = 1u << 23;

// One sample of period mixed with at, other's sample stretched to its place, into the sums.
template <typename Sum>
[[gnu::always_inline]] inline void mix_sample(std::int16_t& sample, std::int32_t at,
                                              std::int32_t scale, Summed<Sum>& sums) {
    const std::int32_t own = sample;
    const std::int32_t mixed = (own * scale + at * (32768 - scale) + (1 << 14)) >> 15;
    sums.own += static_cast<Sum>(own * own);
    sums.other += static_cast<Sum>(at * at);
    sums.mixed += static_cast<Sum>(mixed * mixed);
    sample = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
}

// Mixes other, stretched to length, into period; other's sample for k is
// other[k * other_length / length], stepped along without a division. The stretched samples
// are picked a block at a time, so that the mixing itself runs over whole blocks of a fixed
// length, which the compiler turns into vector arithmetic.
template <typename Sum>
[[gnu::always_inline]] inline Energies mix_periods(std::int16_t* period, std::uint32_t length,
                                                   const std::int16_t* other,
                                                   std::uint32_t other_length, std::int32_t scale) {
    const std::uint32_t whole_step = other_length / length;
    const std::uint64_t part_step = other_length % length;
    std::uint32_t at_index = 0;
    std::uint64_t part = 0;
    Summed<Sum> sums;
    constexpr std::uint32_t block = 16;
    std::int32_t stretched[block];
    for (std::uint32_t start = 0; start < length; start += block) {
        const std::uint32_t count = std::min(block, length - start);
        for (std::uint32_t k = 0; k < count; ++k) {
            stretched[k] = other[at_index];
            at_index += whole_step;
            part += part_step;
            if (part >= length) {
                part -= length;
                ++at_index;
            }
        }
        std::int16_t* const samples = period + start;
        if (count == block) {
            for (std::uint32_t k = 0; k < block; ++k) {
                mix_sample(samples[k], stretched[k], scale, sums);
            }
        } else {
            for (std::uint32_t k = 0; k < count; ++k) {
                mix_sample(samples[k], stretched[k], scale, sums);
            }
        }
    }
    return {static_cast<double>(sums.own), static_cast<double>(sums.other),
            static_cast<double>(sums.mixed)};
}

WIDE_WHERE_AVAILABLE
Energies mixed_periods(std::int16_t* period, std::uint32_t length, const std::int16_t* other,
                       std::uint32_t other_length, std::int32_t scale) {
    return length <= exact_integer_sums
               ? mix_periods<std::int64_t>(period, length, other, other_length, scale)
               : mix_periods<double>(period, length, other, other_length, scale);
}

// Samples times scale, in 1/32768ths, from 0 to 4 times 32768. A scale up to 2 keeps a sample
// times the scale inside 32 bits; the greater ones need 64.
WIDE_WHERE_AVAILABLE
void scale_by(std::int16_t* samples, std::uint32_t count, std::int32_t scale) {
    if (scale < 32768) {
        scale_samples<scaled_down>(samples, count, static_cast<std::int16_t>(scale));
    } else if (scale == 32768) {
        return;  // (sample * 32768 + 16384) >> 15 is the sample
    } else if (scale <= 2 * 32768) {
        scale_samples<scaled<std::int32_t>>(samples, count, scale);
    } else {
        scale_samples<scaled<std::int64_t>>(samples, count, static_cast<std::int64_t>(scale));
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

void mix_reduced_origin(SpeechEngine& engine, int i, std::int16_t* period, std::uint32_t length) {
    const SoundCode origin = reduced_origin(engine, i);
    std::int16_t* other = engine.buffers.work_buffers[work_reduced_origin].get();
    if (origin < 0 || origin >= engine.sound.sound_rows || length == 0 || !other) {
        return;
    }
    const std::uint32_t other_length =
        fetch_sound(engine, engine.sound.sound_table[origin], 0, other,
                    static_cast<std::uint32_t>(engine.buffers.buffer_work_length));
    if (other_length == 0) {
        return;
    }
    // In 1/32768ths, as apply_gain; the other period is stretched to this one's length by
    // picking its nearest earlier sample. Two periods whose waves are not in step partly
    // cancel: the mix is brought back to the loudness between theirs.
    const float share = std::clamp(engine.text.stress.reduce_share, 0.0f, 1.0f);
    const std::int32_t scale = static_cast<std::int32_t>(std::lround(share * 32768.0f));
    const Energies energies = mixed_periods(period, length, other, other_length, scale);
    const double wanted = share * std::sqrt(energies.own) + (1 - share) * std::sqrt(energies.other);
    if (energies.mixed > 0) {
        apply_gain(period, length, static_cast<float>(wanted / std::sqrt(energies.mixed)));
    }
}

void apply_gain(std::int16_t* samples, std::uint32_t count, float gain) {
    if (gain == 1.0f) {
        return;
    }
    // In 1/32768ths, so that the loop is integer arithmetic.
    const std::int32_t scale =
        static_cast<std::int32_t>(std::lround(std::clamp(gain, 0.0f, 4.0f) * 32768.0f));
    scale_by(samples, count, scale);
}

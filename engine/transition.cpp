#include "engine/transition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/sound_table.h"
#include "engine/stress_sound.h"

namespace {

const SoundEntry* tonal_row(const SpeechEngine& engine, SoundCode code) {
    if (code < 0 || code >= engine.sound.sound_rows) {
        return nullptr;
    }
    const SoundEntry& row = engine.sound.sound_table[code];
    return row.kind == sound_kind_t ? &row : nullptr;
}

float transition_weight_step(const SpeechEngine& engine, const SoundEntry& out,
                             const SoundEntry& in) {
    const float fixed = engine.settings.transition_step;
    if (fixed > 0.0f) {
        return fixed;
    }
    const float sum = out.step + in.step;
    double average = sum * 0.5;
    if (engine.settings.transition_scale_on) {
        average = average * static_cast<double>(engine.settings.transition_scale);
    }
    return static_cast<float>(average);
}

// One period picked from `samples` without interpolation. Reads stay inside what the fetch
// delivered; an empty period stretches to silence.
struct StretchedPeriod {
    const std::int16_t* samples;
    std::int64_t last;
    double advance;

    StretchedPeriod(const std::int16_t* period, std::uint32_t length, double stretched_length) {
        static const std::int16_t silence = 0;
        samples = length ? period : &silence;
        last = length ? static_cast<std::int64_t>(length) - 1 : 0;
        advance = length ? static_cast<double>(static_cast<float>(length)) / stretched_length : 0.0;
    }

    template <bool checked>
    std::int16_t at(double position) const {
        const std::int64_t index = static_cast<std::int64_t>(position);
        return samples[checked ? std::min(index, last) : index];
    }
};

// With work buffers of at most this many samples a stretched length stays below 2^24, and a
// position summed over the period's samples errs by far less than one advance: it stays below
// the period's length, so the stretch needs no bound.
constexpr std::uint32_t unbounded_stretch_work = 1u << 23;

// While the weights add up to at most 1 + 2^-17, every mix of two 16-bit samples truncates
// into the 16-bit range, and the clamp can be left out.
bool weights_keep_range(double w_out, float w_in) {
    return w_out + static_cast<double>(w_in) <= 1.0 + 0x1p-17;
}

// One transition period: both periods stretched to `count` samples and mixed into out, with
// no stretched copies kept; the two positions are each accumulated sample by sample. Checked,
// every position is held inside its period and every value inside the 16-bit range. The
// conversion truncates toward zero.
struct TransitionPeriod {
    StretchedPeriod a_period;
    StretchedPeriod b_period;
    double w_out;
    double w_in;
    std::int32_t count;
    std::int16_t* out;
    bool checked;
};

template <bool checked>
class PeriodMixer {
public:
    explicit PeriodMixer(const TransitionPeriod& period) : period_(period) {}

    void mix(std::int32_t sample) {
        const double value =
            static_cast<double>(period_.a_period.at<checked>(a_position_)) * period_.w_out +
            static_cast<double>(period_.b_period.at<checked>(b_position_)) * period_.w_in;
        const std::int32_t truncated = static_cast<std::int32_t>(value);
        period_.out[sample] = static_cast<std::int16_t>(
            checked ? std::clamp<std::int32_t>(truncated, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max())
                    : truncated);
        a_position_ += period_.a_period.advance;
        b_position_ += period_.b_period.advance;
    }

    void mix_from(std::int32_t sample) {
        for (; sample < period_.count; ++sample) {
            mix(sample);
        }
    }

private:
    const TransitionPeriod& period_;
    double a_position_ = 0.0;
    double b_position_ = 0.0;
};

void mix_period(const TransitionPeriod& period) {
    if (period.checked) {
        PeriodMixer<true>(period).mix_from(0);
    } else {
        PeriodMixer<false>(period).mix_from(0);
    }
}

// Each sample's positions wait for the last one's: two periods mixed side by side keep the
// processor twice as busy, and each comes out as it would alone.
void mix_periods(const TransitionPeriod& first, const TransitionPeriod& second) {
    if (first.checked || second.checked) {
        mix_period(first);
        mix_period(second);
        return;
    }
    PeriodMixer<false> one(first);
    PeriodMixer<false> other(second);
    const std::int32_t both = std::min(first.count, second.count);
    std::int32_t sample = 0;
    for (; sample < both; ++sample) {
        one.mix(sample);
        other.mix(sample);
    }
    one.mix_from(sample);
    other.mix_from(sample);
}

// The periods of a transition, mixed two by two as they are laid out.
class PeriodPairs {
public:
    ~PeriodPairs() {
        if (held_) {
            mix_period(*held_);
        }
    }
    void add(const TransitionPeriod& period) {
        if (held_) {
            mix_periods(*held_, period);
            held_.reset();
        } else {
            held_ = period;
        }
    }

private:
    std::optional<TransitionPeriod> held_;
};

}  // namespace

void insert_transition(SpeechEngine& engine, int i) {
    if (engine.settings.transitions_off || i < 0 || i + 1 >= plan_capacity ||
        engine.buffers.write_pos < 0) {
        return;
    }
    const SoundEntry* out_row = tonal_row(engine, engine.buffers.plan[i]);
    const SoundEntry* in_row = tonal_row(engine, engine.buffers.plan[i + 1]);
    if (!out_row || !in_row) {
        return;
    }
    const std::uint32_t work = static_cast<std::uint32_t>(engine.buffers.buffer_work_length);
    std::int16_t* outgoing = engine.buffers.work_buffers[work_outgoing].get();
    std::int16_t* incoming = engine.buffers.work_buffers[work_incoming].get();
    const std::uint32_t len_out = fetch_sound(engine, *out_row, 0, outgoing, work);
    const std::uint32_t len_in = fetch_sound(engine, *in_row, 0, incoming, work);
    mix_reduced_origin(engine, i, outgoing, len_out);
    mix_reduced_origin(engine, i + 1, incoming, len_in);
    apply_gain(outgoing, len_out, stress_gain(engine, i));
    apply_gain(incoming, len_in, stress_gain(engine, i + 1));

    const float D = transition_weight_step(engine, *out_row, *in_row);
    if (!(D > 0.0f) || !engine.buffers.samples) {
        return;  // zero, negative or not a number: the sounds join without a cross-fade
    }
    constexpr std::int32_t most_steps = std::numeric_limits<std::int32_t>::max();
    const double steps = 0.999 / static_cast<double>(D);
    const std::int32_t S = steps >= most_steps ? most_steps : static_cast<std::int32_t>(steps);
    const double length_step =
        S > 0 ? (static_cast<double>(len_out) - static_cast<double>(len_in)) / S : 0.0;
    double stretched_length = static_cast<double>(len_out);
    double w_out = static_cast<double>(0.999f);
    float w_in = 0.001f;

    // The weights end the loop after S or S + 1 periods. A step too small to change w_out
    // would not: the period count is bounded as well, and the sample buffer's end stops it.
    const std::int64_t output_size = engine.buffers.buffer_output_length;
    const std::int64_t period_limit = std::min<std::int64_t>(S, output_size) + 2;
    std::int16_t* samples = engine.buffers.samples.get();
    const bool bounded = work <= unbounded_stretch_work;
    PeriodPairs pairs;
    for (std::int64_t period = 0; period < period_limit; ++period) {
        const std::int32_t period_samples = static_cast<std::int32_t>(
            std::clamp(std::trunc(stretched_length), 0.0, static_cast<double>(work)));
        const std::int64_t room = std::max<std::int64_t>(output_size - engine.buffers.write_pos, 0);
        const std::int32_t emitted =
            static_cast<std::int32_t>(std::min<std::int64_t>(period_samples, room));
        pairs.add({StretchedPeriod(outgoing, len_out, stretched_length),
                   StretchedPeriod(incoming, len_in, stretched_length), w_out,
                   static_cast<double>(w_in), emitted, samples + engine.buffers.write_pos,
                   !bounded || !weights_keep_range(w_out, w_in)});
        engine.buffers.write_pos += emitted;
        if (emitted < period_samples) {
            return;  // the sample buffer is full
        }
        w_out = w_out - static_cast<double>(D);
        if (!(w_out > 0.0)) {
            break;
        }
        w_in = w_in + D;
        stretched_length = stretched_length - length_step;
    }
}

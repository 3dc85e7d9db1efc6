#include "tools/voicebuild/formant_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int default_period = 200;     // 110.25 Hz
constexpr double open_quotient = 0.55;  // share of the period the glottis is open
constexpr int settle_periods = 100;     // long enough for every resonator to ring steady
constexpr int sustained_periods = 120;
constexpr double fade_ms = 6.0;                 // fade at both ends of a noise
constexpr double vowel_reference_rms = 7000.0;  // the RMS of а, the 0 dB of every level
// A cascade of six formants falls ever more steeply above the sixth, where a vocal tract's
// higher resonances keep some of the voice's highs. They are put back as one resonance near
// 7 kHz in parallel, fed by the source's first difference, for every voiced sound whose
// cascade reaches F6; between it and F6 the valley stays, as in a natural voice. A closure's
// voice bar and a tap stay dull, and a voiced fricative's highs are its noise's.
constexpr Formant higher_resonances{7300, 800};
constexpr double higher_resonances_db = -61;  // against the source

// Klatt's second-order digital resonator, unity gain at 0 Hz.
struct Resonator {
    double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;

    Resonator(double freq, double bandwidth) {
        const double r = std::exp(-std::numbers::pi * bandwidth / sample_rate);
        c = -r * r;
        b = 2 * r * std::cos(2 * std::numbers::pi * freq / sample_rate);
        a = 1 - b - c;
    }
    double operator()(double x) {
        const double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Its inverse: a pair of zeros, for the antiresonance of a nasal.
struct Antiresonator {
    double a = 1, b = 0, c = 0, x1 = 0, x2 = 0;

    Antiresonator(double freq, double bandwidth) {
        const Resonator r(freq, bandwidth);
        a = 1 / r.a;
        b = -r.b / r.a;
        c = -r.c / r.a;
    }
    double operator()(double x) {
        const double y = a * x + b * x1 + c * x2;
        x2 = x1;
        x1 = x;
        return y;
    }
};

std::uint32_t noise_draw = 0;

// xorshift32, seeded from the sound's name: every sound has its own fixed noise.
struct Noise {
    std::uint32_t state;

    explicit Noise(const char* name) : state(2166136261u ^ (noise_draw * 2654435761u)) {
        for (const char* p = name; *p != 0; ++p) {
            state = (state ^ static_cast<unsigned char>(*p)) * 16777619u;
        }
        if (state == 0) {
            state = 1;
        }
    }
    double uniform() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 4294967296.0;
    }
    // Roughly Gaussian, zero mean, unit variance.
    double operator()() {
        return (uniform() + uniform() + uniform() + uniform() - 2.0) * std::sqrt(3.0);
    }
};

int ms_to_samples(double ms) {
    return static_cast<int>(std::lround(ms * sample_rate / 1000.0));
}

double rms(const Samples& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += s[i] * s[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

void scale(Samples& s, double factor) {
    for (double& x : s) {
        x *= factor;
    }
}

int period_of(const SoundRecipe& params) {
    return params.period > 0 ? params.period : default_period;
}

// KLGLOTT88: the flow derivative over the open phase, zero while the glottis is closed.
double glottal_flow_derivative(int n, int period) {
    const double open = open_quotient * period;
    const double t = (n % period) / open;
    return t < 1.0 ? 2 * t - 3 * t * t : 0.0;
}

double glottal_flow(int n, int period) {
    const double open = open_quotient * period;
    const double t = (n % period) / open;
    return t < 1.0 ? 6.75 * (t * t - t * t * t) : 0.0;  // peak 1 at t = 2/3
}

// The highs above F6: two resonators in series on the source's first difference.
struct HigherResonances {
    Resonator first{higher_resonances.freq, higher_resonances.bandwidth};
    Resonator second{higher_resonances.freq, higher_resonances.bandwidth};
    double gain = std::pow(10.0, higher_resonances_db / 20);
    double previous = 0;

    double operator()(double source) {
        const double difference = source - previous;
        previous = source;
        return gain * second(first(difference));
    }
};

// The sustained voiced sound: pulse, tilt and emphasis, nasal pair, then F1..F6 in cascade,
// and the higher resonances beside the cascade.
Samples voiced_sustained(const SoundRecipe& params, int length) {
    std::vector<Resonator> cascade;
    if (params.nasal_pole.freq > 0) {
        cascade.emplace_back(params.nasal_pole.freq, params.nasal_pole.bandwidth);
    }
    for (const Formant& f : params.formants) {
        if (f.freq > 0) {
            cascade.emplace_back(f.freq, f.bandwidth);
        }
    }
    const bool nasal = params.nasal_zero.freq > 0;
    Antiresonator zero(nasal ? params.nasal_zero.freq : 1000,
                       nasal ? params.nasal_zero.bandwidth : 100);
    const bool highs = params.formants[5].freq > 0 && params.make != Make::voiced_fricative;
    HigherResonances higher;
    Samples out(length);
    const int period = period_of(params);
    double tilted = 0;
    double previous = 0;
    for (int n = 0; n < length; ++n) {
        tilted = (1 - params.tilt) * glottal_flow_derivative(n, period) + params.tilt * tilted;
        const double emphasized = tilted - params.emphasis * previous;
        previous = tilted;
        double x = nasal ? zero(emphasized) : emphasized;
        for (Resonator& r : cascade) {
            x = r(x);
        }
        out[n] = highs ? x + higher(emphasized) : x;
    }
    return out;
}

// Noise through the parallel noise bands; each band is two resonators in series for steeper
// skirts, brought to unit RMS and weighted by its level.
Samples noise_bands(const SoundRecipe& params, const Samples& source) {
    Samples sum(source.size(), 0.0);
    for (const NoiseBand& band : params.noise) {
        if (band.freq <= 0) {
            continue;
        }
        Resonator first(band.freq, band.bandwidth), second(band.freq, band.bandwidth);
        Samples out(source.size());
        for (std::size_t n = 0; n < source.size(); ++n) {
            out[n] = second(first(source[n]));
        }
        const double settled = rms(out, out.size() / 4, out.size());
        const double gain = std::pow(10.0, band.level_db / 20) / (settled > 0 ? settled : 1);
        for (std::size_t n = 0; n < source.size(); ++n) {
            sum[n] += out[n] * gain;
        }
    }
    return sum;
}

Samples white_noise(const char* name, int length) {
    Noise noise(name);
    Samples s(length);
    for (double& x : s) {
        x = noise();
    }
    return s;
}

// Voicing plus noise that repeats with the period and swells with the glottal flow, so the
// whole sound is periodic and one period of it can be cut.
Samples voiced_fricative_sustained(const SoundRecipe& params, int length) {
    Samples voicing = voiced_sustained(params, length);
    const int period = period_of(params);
    const Samples pattern = white_noise(params.name, period);
    Samples source(length);
    for (int n = 0; n < length; ++n) {
        source[n] = pattern[n % period] * (0.35 + 0.65 * glottal_flow(n, period));
    }
    const Samples frication = noise_bands(params, source);
    const double voicing_rms = rms(voicing, length / 2, length);
    const double frication_rms = rms(frication, length / 2, length);
    const double noise_gain = std::pow(10.0, params.noise_db / 20) * voicing_rms / frication_rms;
    for (int n = 0; n < length; ++n) {
        voicing[n] += frication[n] * noise_gain;
    }
    return voicing;
}

// Where to cut: the rising zero crossing nearest to a glottal opening in the middle of the
// sustained sound, so that all periods start at the same phase of the glottal cycle and
// cross-fade pulse on pulse; the step across the seam must not exceed the steps inside.
int cut_start(const Samples& s, int periods, int period) {
    const int middle = (settle_periods + (sustained_periods - settle_periods) / 2) * period;
    int best = -1;
    for (int distance = 0; distance < period / 2 && best < 0; ++distance) {
        for (int n : {middle + distance, middle - distance}) {
            if (!(s[n - 1] < 0 && s[n] >= 0)) {
                continue;
            }
            const int end = n + periods * period;
            double largest_inside = 0;
            for (int i = n + 1; i < end; ++i) {
                largest_inside = std::max(largest_inside, std::abs(s[i] - s[i - 1]));
            }
            if (std::abs(s[n] - s[end - 1]) <= largest_inside) {
                best = n;
                break;
            }
        }
    }
    return best;
}

Samples cut_periods(const Samples& sustained, int periods, int period) {
    const int start = cut_start(sustained, periods, period);
    if (start < 0) {
        return {};
    }
    Samples cut(sustained.begin() + start, sustained.begin() + start + periods * period);
    const double level = rms(cut, 0, cut.size());
    scale(cut, level > 0 ? 1 / level : 1);
    return cut;
}

// Raised-cosine fades over `fade` samples: in from `from`, out towards `to`.
void fade_in(Samples& s, int from, int fade) {
    for (int i = 0; i < fade && from + i < static_cast<int>(s.size()); ++i) {
        s[from + i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fade);
    }
}

void fade_out(Samples& s, int to, int fade) {
    for (int i = 0; i < fade && to - 1 - i >= 0; ++i) {
        s[to - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fade);
    }
}

Samples shaped_noise(const SoundRecipe& params, int length) {
    Samples noise = noise_bands(params, white_noise(params.name, length));
    const double level = rms(noise, 0, noise.size());
    scale(noise, level > 0 ? 1 / level : 1);
    return noise;
}

Samples fricative(const SoundRecipe& params) {
    const int length = ms_to_samples(params.duration_ms);
    Samples s = shaped_noise(params, length);
    fade_in(s, 0, ms_to_samples(fade_ms));
    fade_out(s, length, ms_to_samples(fade_ms));
    return s;
}

// Closure, then a noise that starts sharply and dies away over its second half.
Samples affricate(const SoundRecipe& params) {
    const int closure = ms_to_samples(params.closure_ms);
    const int length = ms_to_samples(params.duration_ms);
    const Samples noise = shaped_noise(params, length);
    Samples s(closure + length, 0.0);
    const int rise = ms_to_samples(1.0);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / length;
        double env = t < 0.5 ? 1.0 : std::cos(std::numbers::pi * (t - 0.5));
        if (i < rise) {
            env *= static_cast<double>(i) / rise;
        }
        s[closure + i] = noise[i] * env;
    }
    return s;
}

// A release: a burst decaying within a few milliseconds over weak aspiration.
Samples release(const SoundRecipe& params, int closure) {
    const int length = ms_to_samples(params.duration_ms);
    const Samples noise = shaped_noise(params, length);
    Samples s(closure + length, 0.0);
    const int rise = ms_to_samples(0.5);
    const double decay = ms_to_samples(3.0);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / length;
        double env = std::exp(-i / decay) + 0.45 * (1 - t);
        if (i < rise) {
            env *= static_cast<double>(i) / rise;
        }
        s[closure + i] = noise[i] * env;
    }
    fade_out(s, closure + length, ms_to_samples(1.0));
    return s;
}

// A voiced release: the burst, then whole periods of voicing that swell towards the vowel and
// end where a period of the next tonal sound begins.
Samples voiced_release(const SoundRecipe& params) {
    Samples s = release(params, 0);
    if (params.onset_periods <= 0) {
        return s;
    }
    Samples onset =
        cut_periods(voiced_sustained(params, sustained_periods * period_of(params)),
                    params.onset_periods, period_of(params));
    if (onset.empty()) {
        return {};
    }
    const double gain = std::pow(10.0, (params.onset_db - params.level_db) / 20);
    for (std::size_t i = 0; i < onset.size(); ++i) {
        s.push_back(onset[i] * gain *
                    (0.3 + 0.7 * static_cast<double>(i) / static_cast<double>(onset.size())));
    }
    return s;
}

// The closure of a tap: whole periods of damped voicing.
Samples tap(const SoundRecipe& params) {
    const int periods =
        std::max(1, static_cast<int>(std::lround(ms_to_samples(params.duration_ms) /
                                                 static_cast<double>(period_of(params)))));
    return cut_periods(voiced_sustained(params, sustained_periods * period_of(params)), periods,
                       period_of(params));
}

}  // namespace

void set_noise_draw(std::uint32_t draw) {
    noise_draw = draw;
}

Samples synthesize(const SoundRecipe& params) {
    const int period = period_of(params);
    switch (params.make) {
        case Make::silence:
            return Samples(params.kind == Kind::T ? period : ms_to_samples(params.duration_ms),
                           0.0);
        case Make::voiced:
            return cut_periods(voiced_sustained(params, sustained_periods * period), 1, period);
        case Make::voiced_fricative:
            return cut_periods(voiced_fricative_sustained(params, sustained_periods * period), 1,
                               period);
        case Make::fricative:
            return fricative(params);
        case Make::affricate:
            return affricate(params);
        case Make::stop:
            return release(params, ms_to_samples(params.closure_ms));
        case Make::burst:
            return voiced_release(params);
        case Make::tap:
            return tap(params);
    }
    return {};
}

std::optional<std::vector<std::int16_t>> to_pcm(const SoundRecipe& params, const Samples& sound) {
    const double gain = vowel_reference_rms * std::pow(10.0, params.level_db / 20);
    std::vector<std::int16_t> pcm(sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const long v = std::lround(sound[i] * gain);
        if (v > 32767 || v < -32768) {
            return std::nullopt;
        }
        pcm[i] = static_cast<std::int16_t>(v);
    }
    return pcm;
}

/*
 * Reads WAV samples as doubles and measures them with plain sums. Formants come from one period
 * tiled four times, pre-emphasized and windowed, then put through linear prediction and a scan of
 * the resulting envelope. The centroid and the power share draw on the same framed power spectrum,
 * while pitch, level and step sizes work on the samples directly. No state is kept between calls.
 */
#include "tests/voice/sound_analysis.h"

#include "platform/wav_header.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

std::vector<double> read_wav_samples(const std::string& path) {
    std::vector<double> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return out;
    }
    WavHeader header;
    if (std::fread(header.bytes, 1, wav_header_size, f) == wav_header_size) {
        const std::uint32_t bytes = wav_data_size(header);
        std::vector<unsigned char> data(bytes);
        // A file shorter than its header claims is cut to the bytes actually read.
        data.resize(std::fread(data.data(), 1, bytes, f));
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            // Low byte first: 0x00 0x80 combine to 32768, which the cast turns into -32768. An odd
            // last byte is dropped.
            out.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
        }
    }
    std::fclose(f);
    return out;
}

std::vector<double> repeated(const std::vector<double>& period, int times) {
    std::vector<double> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), period.begin(), period.end());
    }
    return out;
}

namespace {

// Levinson-Durbin recursion on the autocorrelation r: each pass adds one coefficient and scales
// the remaining error by 1 - k * k. The result has order + 1 entries with a[0] = 1; for silence
// the error starts at 0, so the others stay 0.
std::vector<double> lpc(const std::vector<double>& x, int order) {
    std::vector<double> r(order + 1, 0.0);
    for (int k = 0; k <= order; ++k) {
        for (std::size_t n = k; n < x.size(); ++n) {
            r[k] += x[n] * x[n - k];
        }
    }
    std::vector<double> a(order + 1, 0.0), prev;
    a[0] = 1;
    double error = r[0];
    for (int i = 1; i <= order && error > 0; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j) {
            acc += a[j] * r[i - j];
        }
        const double k = -acc / error;
        // The update mixes a[j] with a[i - j] of the previous order, so it must read from a copy.
        prev = a;
        for (int j = 1; j < i; ++j) {
            a[j] = prev[j] + k * prev[i - j];
        }
        a[i] = k;
        error *= 1 - k * k;
    }
    return a;
}

}  // namespace

std::vector<double> formant_peaks(const std::vector<double>& period, int order) {
    // Four periods, pre-emphasized, under a Hamming window.
    const std::vector<double> x = repeated(period, 4);
    std::vector<double> w(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        // Wraps round, so sample 0 is differenced with the last one, as in a sound that goes on.
        const double previous = x[(n + x.size() - 1) % x.size()];
        const double hamming = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / (x.size() - 1));
        w[n] = (x[n] - 0.97 * previous) * hamming;
    }
    const std::vector<double> a = lpc(w, order);
    std::vector<double> envelope;
    const double step_hz = 2.0;
    for (double f = 0; f <= 5000; f += step_hz) {
        std::complex<double> sum = 0;
        for (int k = 0; k <= order; ++k) {
            sum += a[k] * std::polar(1.0, -2 * std::numbers::pi * f * k / analysis_rate);
        }
        // The envelope is the gain of the all-pole filter 1 / A at f, so it rises where the
        // predictor polynomial comes near zero.
        envelope.push_back(1 / std::abs(sum));
    }
    std::vector<double> peaks;
    for (std::size_t i = 1; i + 1 < envelope.size(); ++i) {
        // The strict test on one side only makes two equal top values count once, at the lower
        // frequency.
        if (envelope[i] > envelope[i - 1] && envelope[i] >= envelope[i + 1]) {
            peaks.push_back(i * step_hz);
        }
    }
    return peaks;
}

double pitch_hz(const std::vector<double>& signal) {
    // Lags of 55 to 441 samples, so a found pitch lies between 50 and about 401 Hz.
    const int min_lag = analysis_rate / 400, max_lag = analysis_rate / 50;
    int best_lag = 0;
    double best = -1;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double sum = 0, energy = 0;
        for (std::size_t n = lag; n < signal.size(); ++n) {
            sum += signal[n] * signal[n - lag];
            energy += signal[n - lag] * signal[n - lag];
        }
        const double normalized = energy > 0 ? sum / energy : 0;
        // The margin keeps the shortest of tied lags: with a period of 100 samples, lags 100, 200
        // and 300 score alike, and 100 stays, giving 220.5 Hz.
        if (normalized > best + 1e-9) {
            best = normalized;
            best_lag = lag;
        }
    }
    return best_lag > 0 ? static_cast<double>(analysis_rate) / best_lag : 0;
}

namespace {

constexpr std::size_t power_frame = 512;

// The signal's power between from and to, summed over half-overlapping Hann frames, by
// frequency bin (bin k lies at k * analysis_rate / power_frame Hz).
std::vector<double> power_by_bin(const std::vector<double>& signal, std::size_t from,
                                 std::size_t to) {
    const std::size_t frame = power_frame;
    std::vector<double> power(frame / 2, 0.0);
    // Only whole frames count: a span under 512 samples gives zero power in every bin, which the
    // callers turn into 0.
    for (std::size_t start = from; start + frame <= to; start += frame / 2) {
        for (std::size_t k = 1; k < frame / 2; ++k) {
            std::complex<double> sum = 0;
            for (std::size_t n = 0; n < frame; ++n) {
                const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / frame);
                sum += signal[start + n] * hann *
                       std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * n) / frame);
            }
            power[k] += std::norm(sum);
        }
    }
    return power;
}

// Bin 1 lies at about 43.07 Hz, which is also the spacing of the bins.
double bin_hz(std::size_t k) {
    return static_cast<double>(k * analysis_rate) / power_frame;
}

}  // namespace

double frequency_centroid(const std::vector<double>& signal, std::size_t from, std::size_t to) {
    const std::vector<double> power = power_by_bin(signal, from, to);
    double weighted = 0, total = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        weighted += power[k] * bin_hz(k);
        total += power[k];
    }
    return total > 0 ? weighted / total : 0;
}

double power_share_below(const std::vector<double>& signal, std::size_t from, std::size_t to,
                         double hz) {
    const std::vector<double> power = power_by_bin(signal, from, to);
    double below = 0, total = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        // A bin counts whole or not at all, by its own frequency: for hz = 100, bins 1 and 2 (43
        // and 86 Hz) are below, bin 3 (129 Hz) is not.
        below += bin_hz(k) < hz ? power[k] : 0;
        total += power[k];
    }
    return total > 0 ? below / total : 0;
}

double rms_db(const std::vector<double>& signal, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += signal[i] * signal[i];
    }
    // Decibels relative to an amplitude of 1, so a steady 1000 gives 60. The small term keeps the
    // logarithm finite: silence or an empty range gives -120.
    return 10 * std::log10(sum / static_cast<double>(std::max<std::size_t>(1, to - from)) + 1e-12);
}

double seam_step(const std::vector<double>& period) {
    // The period must not be empty, since front and back need an element.
    return std::abs(period.front() - period.back());
}

// Leaves out the step from the last sample back to the first, which seam_step measures; fewer than
// two samples give 0.
double largest_inner_step(const std::vector<double>& period) {
    double largest = 0;
    for (std::size_t i = 1; i < period.size(); ++i) {
        largest = std::max(largest, std::abs(period[i] - period[i - 1]));
    }
    return largest;
}

#pragma once
// Measurements of the voice's sounds, written for the tests: formants by linear prediction,
// pitch by autocorrelation, the power-weighted mean frequency, levels and the seam of a period.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int analysis_rate = 22050;

// The samples of a 16-bit mono WAV file with the 44-byte header; empty when unreadable.
std::vector<double> read_wav_samples(const std::string& path);

// The period repeated `times` times, as the renderer plays it.
std::vector<double> repeated(const std::vector<double>& period, int times);

// Peaks of the linear-prediction envelope of a repeated period, lowest first, in Hz.
std::vector<double> formant_peaks(const std::vector<double>& period, int order = 20);

// Fundamental frequency of a signal from the strongest autocorrelation lag of 2.5-20 ms.
double pitch_hz(const std::vector<double>& signal);

// Power-weighted mean frequency of the signal between from and to, in Hz.
double frequency_centroid(const std::vector<double>& signal, std::size_t from, std::size_t to);

// The share of the signal's power between from and to that lies below hz.
double power_share_below(const std::vector<double>& signal, std::size_t from, std::size_t to,
                         double hz);

double rms_db(const std::vector<double>& signal, std::size_t from, std::size_t to);

// |last - first| when the period is repeated, and the largest step between neighbours inside it.
double seam_step(const std::vector<double>& period);
double largest_inner_step(const std::vector<double>& period);

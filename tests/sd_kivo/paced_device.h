#pragma once
// An ALSA device for tests that takes sound no faster than a sound card plays it: the sound
// is widened to 96 kHz stereo and piped into kivo_paced_sink, which logs when it took each
// piece.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr int paced_bytes_per_second = 96000 * 2 * 2;

// The ALSA configuration defining the PCM device_name, logging into log.
std::string paced_alsa_config(const std::string& device_name, const std::filesystem::path& log);

struct PacedPiece {
    std::int64_t when_ns;  // CLOCK_MONOTONIC
    std::int64_t bytes_so_far;
};
std::vector<PacedPiece> paced_log(const std::filesystem::path& log);

std::int64_t monotonic_ns();

// Waits up to 10 s until the device has taken seconds of sound.
bool wait_until_heard(const std::filesystem::path& log, double seconds);

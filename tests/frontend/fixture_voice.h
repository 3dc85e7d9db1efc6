#pragma once
// A small voice written by the tests: five sounds of known lengths and values, a unit table
// for а, б, в, the space and the full stop, and every rule file, all rules off.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

struct FixtureSound {
    const char* file;
    int samples;
    std::int16_t value;
    std::uint32_t rate;
};

// Sound codes: 0 space, 1 а, 2 б, 3 full stop, 4 в (tonal, three periods).
inline const std::vector<FixtureSound> fixture_sounds = {
    {"space.wav", 5, 100, 22050}, {"a.wav", 7, 200, 22050},        {"b.wav", 3, -300, 22050},
    {"stop.wav", 4, 400, 16000},  {"v_period.wav", 6, 500, 22050},
};
inline constexpr int fixture_tonal_repeats = 3;

std::string wav_bytes(int samples, std::int16_t value, std::uint32_t rate);

// Writes the voice into folder; utterance_length is token 8 of its configuration, and
// write_wav and play are both on, as a voice for the editor may have them. The sample buffer
// holds output_length samples.
void write_fixture_voice(const TempFolder& folder, int utterance_length,
                         int output_length = 100000);

#pragma once
// The one progress line kivo-say keeps on standard error while it writes, when standard error
// is a terminal: the share of the text, the audio time made and the time left. Nothing at all
// when standard error is a file or a pipe.
//
// The text's reader moves `done` (any thread); the writer, which is called in order, shows.

#include <atomic>
#include <chrono>
#include <cstdint>

struct Progress {
    bool shown = false;      // standard error is a terminal
    std::int64_t total = 0;  // the text's size, in the unit of done; 0 unknown
    std::atomic<std::int64_t> done{0};
    std::uint64_t frames = 0;  // audio samples written
    int sample_rate = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last;
};

void start_progress(Progress& progress, std::int64_t total);
// Counts samples written and redraws the line at most a few times a second.
void advance_progress(Progress& progress, std::uint64_t frames, int sample_rate);
// Draws the final line and ends it.
void end_progress(Progress& progress);

/*
 * Keeps one progress line on standard error, rewritten in place with a carriage return.
 * start_progress sets the clock and decides whether anything is shown, advance_progress adds up
 * samples and redraws once enough time has passed, and end_progress forces a last draw and ends
 * the line. start_progress must come first, since both the elapsed time and the redraw interval
 * are measured from what it sets. Only done is atomic; the other fields are plain and need a
 * single thread.
 */
#include "app/kivo-say/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto redraw_interval = std::chrono::milliseconds(250);

double seconds_since(std::chrono::steady_clock::time_point start,
                     std::chrono::steady_clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

// "1:02:03", "2:03" or "0:03".
void format_time(char* text, std::size_t size, double seconds) {
    // Rounds to the nearest second, so 59.6 prints as "1:00"; a negative time prints as "0:00".
    const long whole = std::max(0L, static_cast<long>(seconds + 0.5));
    if (whole >= 3600) {
        std::snprintf(text, size, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
    }
}

void draw(Progress& progress, std::chrono::steady_clock::time_point now) {
    const double share =
        progress.total > 0
            ? std::clamp(static_cast<double>(progress.done.load()) / progress.total, 0.0, 1.0)
            : 0.0;
    const double audio =
        progress.sample_rate > 0 ? static_cast<double>(progress.frames) / progress.sample_rate : 0;
    const double elapsed = seconds_since(progress.start, now);
    char made[32];
    char left[32] = "?";
    format_time(made, sizeof made, audio);
    // Assumes a steady pace: 30 s elapsed at a share of 0.25 leaves 30 * 0.75 / 0.25 = 90 s,
    // "1:30". A share near 0 would give a wild figure or divide by zero, so "?" stays.
    if (share > 0.001) {
        format_time(left, sizeof left, elapsed * (1 - share) / share);
    }
    std::fprintf(stderr, "\r%3d%%  %s of audio made, %s left ", static_cast<int>(share * 100), made,
                 left);
    std::fflush(stderr);
    progress.last = now;
}

}  // namespace

void start_progress(Progress& progress, std::int64_t total) {
    progress.shown = ::isatty(STDERR_FILENO) == 1;
    progress.total = total;
    progress.start = std::chrono::steady_clock::now();
    progress.last = progress.start;
}

void advance_progress(Progress& progress, std::uint64_t frames, int sample_rate) {
    progress.frames += frames;
    progress.sample_rate = sample_rate;
    if (!progress.shown) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - progress.last >= redraw_interval) {
        draw(progress, now);
    }
}

void end_progress(Progress& progress) {
    if (!progress.shown) {
        return;
    }
    progress.done = progress.total;
    draw(progress, std::chrono::steady_clock::now());
    std::fputc('\n', stderr);
}

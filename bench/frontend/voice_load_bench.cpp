// Loading the default voice, from the engine's making to its being ready to speak: in a fresh
// process each time, as a program's one load is, and again and again in one process. Prints
// the medians and the goal beside them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/voice_loader.h"

extern char** environ;

namespace {

constexpr int runs = 31;
constexpr double goal_ms = 2.0;

// One load; false when the voice cannot be loaded.
bool time_load(const char* folder, double& ms) {
    const auto start = std::chrono::steady_clock::now();
    auto engine = std::make_unique<SpeechEngine>(nullptr, folder);
    const bool loaded = load_voice(*engine) && voice_has_units(*engine);
    ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return loaded;
}

// This program again, loading once and printing its time.
bool time_fresh_load(const char* self, const char* folder, double& ms) {
    int out[2];
    if (::pipe(out) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--once"), const_cast<char*>(folder),
                    nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char text[64] = {};
    const ssize_t got = started ? ::read(out[0], text, sizeof text - 1) : -1;
    ::close(out[0]);
    int status = 1;
    if (started) {
        ::waitpid(child, &status, 0);
    }
    return got > 0 && status == 0 && std::sscanf(text, "%lf", &ms) == 1;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        double ms = 0;
        const bool loaded = time_load(argv[2], ms);
        std::printf("%.4f\n", ms);
        return loaded ? 0 : 1;
    }
    const char* folder = KIVO_SOURCE_VOICE_DIR;
    std::vector<double> fresh, again;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        ok = time_fresh_load("/proc/self/exe", folder, ms) && ok;
        fresh.push_back(ms);
        ok = time_load(folder, ms) && ok;
        again.push_back(ms);
    }
    std::printf("Loading voices/default, %d runs each%s\n", runs, ok ? "" : "   (FAILED)");
    std::printf(
        "  in a fresh process                     median %8.2f ms   (goal: under %.0f ms)\n",
        median(fresh), goal_ms);
    std::printf("  again in the same process              median %8.2f ms\n", median(again));
    return ok ? 0 : 1;
}

// The editor program's end after Ctrl+1: from the key to the end of the process, median and
// worst of 20 (goal: under 200 ms), for a fresh window, for a typed text that the recovery
// keeps, and while speaking into a device that takes sound at a card's pace. The program runs
// offscreen with a home of its own, driven by the typist the tests use.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sd_kivo/paced_device.h"
#include "tests/shell/editor_child.h"

namespace {

namespace fs = std::filesystem;

constexpr int runs = 20;

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Way {
    const char* name;
    std::vector<std::string> before;  // typist commands before Ctrl+1
};

// Times of the runs in milliseconds; empty when a run failed.
std::vector<double> time_exits(const fs::path& root, const Way& way) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const fs::path home = root / ("home-" + std::to_string(run));
        fs::create_directories(home);
        EditorChild editor(home.string());
        if (!editor.ready()) {
            return {};
        }
        for (const std::string& command : way.before) {
            if (command == "wait") {
                ::usleep(300'000);  // well into the first utterance
            } else if (!editor.send(command)) {
                return {};
            }
        }
        const double pressed = now_ms();
        editor.send("ctrl 1");
        if (editor.wait_for_exit() != 0) {
            return {};
        }
        times.push_back(now_ms() - pressed);
        fs::remove_all(home);
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "kivo_bench_exit";
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "asound.conf")
        << paced_alsa_config("kivo_paced", root / "paced.log")
        << "pcm.!default { type plug\n slave.pcm \"kivo_paced\" }\n";
    ::setenv("ALSA_CONFIG_PATH", (root / "asound.conf").c_str(), 1);
    const Way ways[] = {
        {"a fresh window", {}},
        {"a typed text, kept by the recovery", {"type Добър ден, незаписан текст."}},
        {"while speaking",
         {"type Днес времето е хубаво, а утре ще вали дъжд и ще духа вятър.", "ctrl G", "wait"}},
    };
    std::printf("process exit after Ctrl+1, %d runs each (goal: under 200 ms):\n", runs);
    bool all = true;
    std::fflush(stdout);
    std::freopen("/dev/null", "w", stderr);  // the editors' own notes
    for (const Way& way : ways) {
        const std::vector<double> times = time_exits(root, way);
        if (times.empty()) {
            std::printf("  %s: the run failed\n", way.name);
            all = false;
            continue;
        }
        std::printf("  %s: median %.1f ms, worst %.1f ms\n", way.name,
                    (times[runs / 2 - 1] + times[runs / 2]) / 2, times.back());
    }
    fs::remove_all(root);
    return all ? 0 : 1;
}

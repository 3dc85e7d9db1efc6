// kivo-say as a whole process, side by side with cp and espeak-ng: a 4,992-character page of
// prose to a WAV file, with the voice's stress and without it, cp of that file, espeak-ng -v bg -w
// on the same page (skipped when espeak-ng is not installed); the peak memory of a 5 MB text
// written to a pipe; a short sentence. Prints the figures and the goals beside them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/child_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int runs = 21;

struct Timing {
    double median = 0;
    double best = 0;
    bool ok = true;
};

Timing timing_of(std::vector<double> times, bool ok) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), ok};
}

// Each run after removing `target`, so every run writes a new file.
Timing time_runs(const std::vector<std::string>& arguments, const fs::path& target, int count) {
    std::vector<double> times;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        fs::remove(target);
        const Run r = run(arguments);
        ok = ok && r.ok;
        times.push_back(r.ms);
    }
    return timing_of(times, ok);
}

// Two commands run by turns, so that a machine whose load changes meanwhile weighs on both alike.
std::pair<Timing, Timing> time_by_turns(const std::vector<std::string>& first,
                                        const std::vector<std::string>& second,
                                        const fs::path& target, int count) {
    std::vector<double> times[2];
    bool ok[2] = {true, true};
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 2; ++k) {
            fs::remove(target);
            const Run r = run(k == 0 ? first : second);
            ok[k] = ok[k] && r.ok;
            times[k].push_back(r.ms);
        }
    }
    return {timing_of(times[0], ok[0]), timing_of(times[1], ok[1])};
}

void line(const char* what, const Timing& t) {
    std::printf("  %-38s median %8.1f ms   best %8.1f ms%s\n", what, t.median, t.best,
                t.ok ? "" : "   (FAILED)");
}

// A copy of the voice whose configuration names no stress file (its 38th token "-").
fs::path voice_without_stress(const fs::path& voice, const fs::path& dir) {
    const fs::path copy = dir / "voice-without-stress";
    fs::copy(voice, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in(voice / "osnova_kivo.txt");
    std::vector<std::string> tokens(std::istream_iterator<std::string>(in), {});
    if (tokens.size() >= 38) {
        tokens[37] = "-";
    }
    std::ofstream out(copy / "osnova_kivo.txt");
    for (const std::string& token : tokens) {
        out << token << "\n";
    }
    return copy;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/kivo-say-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string say = KIVO_SAY_PATH;
    const std::string voice = KIVO_VOICE_DIR;
    const std::string page = KIVO_BENCH_PAGE;
    const fs::path wav = dir / "page.wav";
    const fs::path copy = dir / "copy.wav";

    std::printf("kivo-say, whole process, %d runs each (the page has 4,992 characters)\n", runs);
    const auto [ours, unstressed] =
        time_by_turns({say, "--voice", voice, "--utf8", "-o", wav.string(), page},
                      {say, "--voice", voice_without_stress(voice, dir).string(), "--utf8", "-o",
                       wav.string(), page},
                      wav, runs);
    run({say, "--voice", voice, "--utf8", "-o", wav.string(), page});
    std::printf("  output: %.1f MB\n", static_cast<double>(fs::file_size(wav)) / 1e6);
    const Timing cp = time_runs({"cp", wav.string(), copy.string()}, copy, runs);
    line("kivo-say --utf8 -o page.wav page.txt", ours);
    line("the same without stress", unstressed);
    std::printf("  with stress / without: %.2f (goal: under 1.10)\n",
                ours.median / unstressed.median);
    line("cp page.wav copy.wav", cp);
    std::printf("  kivo-say / cp: %.2f (goal: at most 1.2)\n", ours.median / cp.median);
    if (installed("espeak-ng")) {
        const fs::path espeak_wav = dir / "espeak.wav";
        const Timing espeak = time_runs(
            {"espeak-ng", "-v", "bg", "-w", espeak_wav.string(), "-f", page}, espeak_wav, 5);
        line("espeak-ng -v bg -w espeak.wav -f page.txt", espeak);
        std::printf("  espeak-ng / kivo-say: %.1f (goal: at least 6)\n",
                    espeak.median / ours.median);
    } else {
        std::printf("  espeak-ng is not installed: its comparison is skipped\n");
    }

    const fs::path short_text = dir / "short.txt";
    std::ofstream(short_text) << "Здравей, свят.";
    const fs::path short_wav = dir / "short.wav";
    const Timing short_run =
        time_runs({say, "--voice", voice, "--utf8", "-o", short_wav.string(), short_text.string()},
                  short_wav, 30);
    line("a short sentence to a WAV file", short_run);
    std::printf("  goal: under 10 ms\n");

    // A 5 MB text: its speech is far beyond a WAV file's 4 GiB, so it goes to a pipe.
    std::ifstream in(page, std::ios::binary);
    const std::string page_text(std::istreambuf_iterator<char>(in), {});
    const fs::path big = dir / "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        for (std::size_t written = 0; written < 5'000'000; written += page_text.size()) {
            out << page_text;
        }
    }
    const Run big_run = run({say, "--voice", voice, "--utf8", "-o", "-", big.string()}, true);
    std::printf(
        "  a %.1f MB text to a pipe: %.1f GB of WAV in %.1f s, peak memory %.1f MB "
        "(goal: under 32 MB)%s\n",
        static_cast<double>(fs::file_size(big)) / 1e6,
        static_cast<double>(big_run.piped_bytes) / 1e9, big_run.ms / 1000,
        static_cast<double>(big_run.peak_kb) / 1024, big_run.ok ? "" : "   (FAILED)");
    fs::remove_all(dir);
    return 0;
}

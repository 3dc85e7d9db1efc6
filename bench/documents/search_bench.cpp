// find_next over a 10 MB text for a pattern that does not occur, beside `grep -c` on the same
// bytes.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_text.h"
#include "documents/search.h"
#include "platform/cp1251_literal.h"
#include "platform/qt/qt_edit_control.h"

namespace {

constexpr std::size_t text_bytes = 10'000'000;
// The pattern is in the same encoding as the text, so both searches compare like bytes.
const char* const absent_pattern = "несъществуваща дума"_cp1251;

std::string bulgarian_text() {
    const std::string line =
        "Тази вечер на небето над планината изгряха звезди, а в селото нямаше ни вятър, "
        "ни глас; само реката шумеше под моста.\r\n"_cp1251;
    std::string text = repeated_text(line, text_bytes);
    // Spaces fill the text to exactly 10,000,000 bytes, the figure used for the throughput.
    // repeated_text must not return more than that, or the unsigned subtraction would wrap.
    text.append(text_bytes - text.size(), ' ');
    return text;
}

QtEditControl* loaded_control() {
    // The control is made and filled once, at the first call, which must come after main has
    // created the QApplication. It is never deleted, so no destructor runs after the application
    // is gone.
    static QtEditControl* edit = [] {
        auto* control = new QtEditControl(nullptr);
        control->set_text(bulgarian_text().c_str());
        return control;
    }();
    return edit;
}

void BM_FindNextAbsentPattern(benchmark::State& state) {
    QtEditControl& edit = *loaded_control();
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_next(edit, absent_pattern, 0));
    }
    // Counting the full text for each iteration is right because the pattern is absent: the search
    // has to go through to the end.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text_bytes);
}
BENCHMARK(BM_FindNextAbsentPattern)->Unit(benchmark::kMillisecond);

double find_next_milliseconds() {
    QtEditControl& edit = *loaded_control();
    // Keeps the shortest of five runs, since other work on the machine can only lengthen a run;
    // the starting value is above any real time.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(find_next(edit, absent_pattern, 0));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double grep_milliseconds() {
    // The process id keeps the folders of two runs at the same time apart.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kivo_search_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto text_path = folder / "text.txt";
    const auto pattern_path = folder / "pattern.txt";
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before grep reads them.
    std::ofstream(text_path, std::ios::binary) << bulgarian_text();
    std::ofstream(pattern_path, std::ios::binary) << absent_pattern;
    // The C locale makes grep compare plain bytes and -F takes the pattern literally. Reading it
    // from a file keeps its Windows-1251 bytes off the shell's command line.
    const std::string command = "LC_ALL=C grep -c -F -f '" + pattern_path.string() + "' '" +
                                text_path.string() + "' > /dev/null";
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // grep exits with 1 when nothing matches, which is the expected result here, so only a
        // shell that could not be started counts as a failure. The -1 returned then makes main
        // print a ratio of 0.
        if (std::system(command.c_str()) == -1) {
            return -1;
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::filesystem::remove_all(folder);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the QApplication is built, as Qt reads it there; a value from the user's
    // environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double search = find_next_milliseconds();
    const double grep = grep_milliseconds();
    // The goal is only printed for the reader: the exit code is 0 whatever the ratio.
    std::printf(
        "find_next, absent pattern, 10 MB: %.2f ms; grep -c on the same bytes: %.2f ms; "
        "ratio %.2f (goal: at most 5)\n",
        search, grep, grep > 0 ? search / grep : 0.0);
    return 0;
}

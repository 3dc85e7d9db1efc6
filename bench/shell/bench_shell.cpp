// The editor window with its voice, a 10 MB text set into the editor, and text-range requests
// spread over it. Runs on the offscreen platform unless another is asked for.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <random>
#include <string>

#include "bench/support/bench_text.h"
#include "engine/speech_engine.h"
#include "platform/main_window.h"
#include "platform/qt/qt_edit_control.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

// About 10 MB of Bulgarian lines ending in CR LF.
const std::string& ten_megabytes() {
    // Built on the first call and kept for the later ones. The benchmarks fetch it before their
    // timed loops, so making the text is not measured.
    static const std::string text = welcome_lines(10'000'000);
    return text;
}

// Engine and editor state are made once and serve all ten windows, so the time covers opening a
// window and handling its first events, not making the engine.
void BM_OpenWindowWithVoice(benchmark::State& state) {
    fs::path memory =
        fs::temp_directory_path() / ("kivo_bench_" + std::to_string(::getpid())) / "pamet.slv";
    EditorState editor;
    editor.memory_file = memory.string();
    std::unique_ptr<SpeechEngine> engine = make_editor_engine(nullptr);
    editor.engine = engine.get();
    for (auto _ : state) {
        std::unique_ptr<MainWindow> window = open_editor_window(editor);
        // Runs the events that opening has queued, so their cost counts as part of the opening.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.get());
        // Destroying the window is left out of the time. It has to be gone before the next pass
        // opens another one on the same editor state.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    // Shows the state after the last opening. A 0 tells that the times beside it were taken
    // without a ready voice.
    state.counters["voice_ready"] = editor.voice_ready ? 1 : 0;
    fs::remove_all(memory.parent_path());
}
BENCHMARK(BM_OpenWindowWithVoice)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SetTenMegabyteText(benchmark::State& state) {
    const std::string& text = ten_megabytes();
    QtEditControl edit(nullptr);
    for (auto _ : state) {
        bool taken = edit.set_text(text.c_str());
        benchmark::DoNotOptimize(taken);
        state.PauseTiming();
        // Emptied with the clock paused, so each pass starts from an empty control and pays only
        // for setting the text.
        edit.set_text("");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SetTenMegabyteText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextRangeAnywhere(benchmark::State& state) {
    const std::string& text = ten_megabytes();
    QtEditControl edit(nullptr);
    edit.set_text(text.c_str());
    // The fixed seed repeats the same sequence in each run, which keeps the figures comparable.
    std::mt19937 random(7);
    // Both bounds are inclusive. Taking 64 off the length keeps start + 64 within the text.
    std::uniform_int_distribution<std::int32_t> where(0, edit.text_length() - 64);
    // The positions are drawn before the timed loop, so the random numbers cost nothing there.
    std::vector<std::int32_t> starts(10'000);
    for (std::int32_t& start : starts) {
        start = where(random);
    }
    char buffer[65];
    for (auto _ : state) {
        for (std::int32_t start : starts) {
            benchmark::DoNotOptimize(edit.text_range(start, start + 64, buffer, sizeof buffer));
        }
    }
    // One pass makes 10,000 requests, so the time reported for a pass has to be divided by 10,000
    // to get one request.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * starts.size()));
}
BENCHMARK(BM_TextRangeAnywhere)->Unit(benchmark::kMicrosecond);

// Each item is a pair of calls: from a position to its line, then from that line back to where it
// starts.
void BM_LineRequestsAnywhere(benchmark::State& state) {
    const std::string& text = ten_megabytes();
    QtEditControl edit(nullptr);
    edit.set_text(text.c_str());
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> where(0, edit.text_length() - 1);
    std::vector<std::int32_t> positions(10'000);
    for (std::int32_t& position : positions) {
        position = where(random);
    }
    for (auto _ : state) {
        for (std::int32_t position : positions) {
            benchmark::DoNotOptimize(edit.line_start(edit.line_from_position(position)));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}
BENCHMARK(BM_LineRequestsAnywhere)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, since that is where the platform is chosen.
    // A value that is already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The benchmarks destroy windows and go on, so the last window closing must not ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

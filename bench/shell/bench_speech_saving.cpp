// The longest stall of the GUI thread while the speech of a 1 MB text is saved: the editor
// window with the bundled voice, the text set into it, the saving started as the save command
// starts it once the file is named, then 5 seconds of the event loop with a zero-interval timer
// that ticks on every pass; the longest gap between two ticks is the longest time the window
// could not react. Then the saving is stopped. Prints the stall, the text rendered in those
// seconds, and how long the stop took to leave no file.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bench_text.h"
#include "engine/speech_engine.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/speech_saving.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const fs::path root = fs::temp_directory_path() / ("kivo_bench_saving_" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::unique_ptr<SpeechEngine> engine = make_editor_engine(nullptr);
    EditorState editor;
    editor.memory_file = (root / "pamet.slv").string();
    editor.engine = engine.get();
    std::unique_ptr<MainWindow> window = open_editor_window(editor);
    const std::string text = welcome_lines(1'000'000);
    editor.edit_control->set_text(text.c_str());
    const fs::path wav = root / "speech.wav";

    constexpr qint64 saving_ms = 5'000;
    double longest_stall_ms = 0;
    int stalls_over_16_ms = 0;
    QElapsedTimer clock, since_tick;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double gap_ms = static_cast<double>(since_tick.nsecsElapsed()) / 1e6;
        since_tick.restart();
        longest_stall_ms = std::max(longest_stall_ms, gap_ms);
        stalls_over_16_ms += gap_ms > 16 ? 1 : 0;
        if (clock.elapsed() > saving_ms) {
            QApplication::exit(0);
        }
    });
    clock.start();
    since_tick.start();
    heartbeat.start(0);
    QTimer::singleShot(0, [&] { save_speech_to(editor, wav.string()); });
    QApplication::exec();
    heartbeat.stop();

    const double spoken = static_cast<double>(editor.saving.spoken);
    QElapsedTimer stopping;
    stopping.start();
    stop_saving_speech_command(editor);
    const SavingResult result = finish_saving_speech(editor.saving);
    const double stop_ms = static_cast<double>(stopping.nsecsElapsed()) / 1e6;

    std::printf("saving the speech of a %zu-byte text, %lld s of the event loop:\n", text.size(),
                static_cast<long long>(saving_ms / 1000));
    std::printf("  longest stall of the GUI thread: %.2f ms (goal: under 16 ms); %d over 16 ms\n",
                longest_stall_ms, stalls_over_16_ms);
    std::printf("  text rendered: %.0f bytes (%.1f%%), %.0f bytes/s\n", spoken,
                100.0 * spoken / static_cast<double>(text.size()),
                spoken * 1000.0 / static_cast<double>(saving_ms));
    std::printf("  stop: %.1f ms, %s, file left: %s\n", stop_ms,
                result == SavingResult::cancelled ? "cancelled" : "not cancelled",
                fs::exists(wav) ? "yes" : "no");
    window.reset();
    fs::remove_all(root);
    return 0;
}

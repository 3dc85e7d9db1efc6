// The longest stall of the GUI thread while typing into a 10 MB document with the recovery on:
// keys are typed for 12 seconds (the recovery is refreshed at least every 10 seconds while
// typing goes on), then typing pauses for 3 (it is refreshed 2 seconds after the last key),
// then goes on for 2 more. A zero-interval timer ticks on every pass of the event loop; the
// longest gap between two ticks is the longest time the window could not react. The same
// run without the recovery gives the editor's own figure beside it. Goal: under 16 ms. The
// first second is left out: the first keys lay out the whole new text once, either way.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_text.h"
#include "documents/recovery_writer.h"
#include "engine/speech_engine.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"
#include "shell/timer_ids.h"
#include "shell/unsaved_text.h"

namespace {

namespace fs = std::filesystem;

struct Figures {
    double longest_stall_ms = 0;
    int keys = 0;
    int stalls_over_16_ms = 0;
    std::vector<double> refresh_ms;  // 20 refreshes on the GUI thread, shortest first
    int refreshes = 0;               // times the recovery file was seen replaced
};

// The recovery file's change time in nanoseconds, 0 while there is none.
long long recovery_stamp(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".recovery") {
            struct stat info {};
            if (::stat(entry.path().c_str(), &info) == 0) {
                return info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
            }
        }
    }
    return 0;
}

Figures type_into_ten_megabytes(const fs::path& root, bool recovery_on) {
    fs::path state = root / (recovery_on ? "state-on" : "state-off");
    std::unique_ptr<SpeechEngine> engine = make_editor_engine(nullptr);
    EditorState editor;
    editor.memory_file = (root / "pamet.slv").string();
    editor.recovery_folder = recovery_on ? state.string() : std::string();
    editor.engine = engine.get();
    std::unique_ptr<MainWindow> window = open_editor_window(editor);
    editor.edit_control->set_text(welcome_lines(10'000'000).c_str());
    auto* edit = dynamic_cast<QMainWindow*>(editor.main_window)->findChild<QPlainTextEdit*>();

    Figures figures;
    QElapsedTimer clock, since_tick;
    clock.start();
    since_tick.start();
    long long last_stamp = 0;
    QTimer heartbeat, typist;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        double gap_ms = static_cast<double>(since_tick.nsecsElapsed()) / 1e6;
        since_tick.restart();
        if (clock.elapsed() > 1'000) {
            figures.longest_stall_ms = std::max(figures.longest_stall_ms, gap_ms);
            figures.stalls_over_16_ms += gap_ms > 16 ? 1 : 0;
        }
        if (clock.elapsed() > 17'000) {
            QApplication::exit(0);
        }
    });
    QObject::connect(&typist, &QTimer::timeout, [&] {
        long long stamp = recovery_stamp(state);
        figures.refreshes += stamp != last_stamp && stamp != 0 ? 1 : 0;
        last_stamp = stamp;
        qint64 now = clock.elapsed();
        if (now > 12'000 && now < 15'000) {
            return;  // the pause
        }
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("а"));
        QApplication::sendEvent(edit, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("а"));
        QApplication::sendEvent(edit, &up);
        ++figures.keys;
    });
    heartbeat.start(0);
    typist.start(40);
    since_tick.restart();
    QApplication::exec();
    heartbeat.stop();
    typist.stop();
    // What one refresh itself costs the GUI thread: the copy of the text handed to the writer.
    for (int i = 0; recovery_on && i < 20; ++i) {
        // Refreshes come seconds apart, when the writer is long done with the one before.
        wait_for_recovery_writer(editor.unsaved.writer);
        QElapsedTimer refresh;
        refresh.start();
        recovery_timer_tick(editor, timer_id::recovery);
        figures.refresh_ms.push_back(static_cast<double>(refresh.nsecsElapsed()) / 1e6);
    }
    std::sort(figures.refresh_ms.begin(), figures.refresh_ms.end());
    editor.edit_control->set_text("");  // nothing left to keep
    editor.main_window->post_close();
    QApplication::processEvents();
    window.reset();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    fs::path root =
        fs::temp_directory_path() / ("kivo_bench_recovery_" + std::to_string(::getpid()));
    fs::create_directories(root);
    Figures off = type_into_ten_megabytes(root, false);
    Figures on = type_into_ten_megabytes(root, true);
    std::printf("typing into a 10 MB document for 17 s (%d keys), after the first second:\n",
                on.keys);
    std::printf("  recovery off: longest GUI stall %.2f ms, %d stalls over 16 ms\n",
                off.longest_stall_ms, off.stalls_over_16_ms);
    std::printf(
        "  recovery on:  longest GUI stall %.2f ms, %d stalls over 16 ms, %d refreshes"
        " (goal: under 16 ms)\n",
        on.longest_stall_ms, on.stalls_over_16_ms, on.refreshes);
    std::printf("  one refresh on the GUI thread, of 20: median %.2f ms, longest %.2f ms\n",
                on.refresh_ms[10], on.refresh_ms[19]);
    fs::remove_all(root);
    return 0;
}

// "Спри веднага" in the editor: from the command to the moment the ALSA playback is dropped,
// where a sound card falls silent, and until the command returns with the speaking thread
// ended; median and worst of 20 (goal: under 100 ms). The sound goes to a device that takes
// it at a card's pace, so the speech really is playing when it is stopped, 0.3 s into an
// utterance of a few seconds. The program runs itself again with a probe preloaded that logs
// every drop.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/speech_engine.h"
#include "frontend/speaking_thread.h"
#include "platform/alsa/alsa_sound_output.h"
#include "platform/cp1251.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "shell/command_router.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"
#include "tests/sd_kivo/paced_device.h"

namespace {

namespace fs = std::filesystem;

// The median in print() averages the two middle values, which suits an even count. Each list
// printed has to hold this many values.
constexpr int runs = 20;

// The log is read as numbers in order and the last one wins. A missing or empty log gives 0, which
// the caller takes as no drop because it lies before the moment of the command.
std::int64_t last_drop_ns(const fs::path& drops) {
    std::ifstream in(drops);
    long long when = 0;
    long long last = 0;
    while (in >> when) {
        last = when;
    }
    return last;
}

// The bytes in the log add up over the whole program, so the seconds are counted from its start
// and not from the current utterance.
bool heard(const fs::path& log, double seconds) {
    const std::vector<PacedPiece> pieces = paced_log(log);
    return !pieces.empty() &&
           static_cast<double>(pieces.back().bytes_so_far) / paced_bytes_per_second >= seconds;
}

// Polls up to 5,000 times with 2 ms of sleep, so it gives up after 10 seconds plus the time the
// events take. Handling events between the looks keeps the GUI thread's own work going while it
// waits.
bool wait_until(const std::function<bool()>& done) {
    for (int waited = 0; waited < 10000; waited += 2) {
        if (done()) {
            return true;
        }
        QApplication::processEvents();
        ::usleep(2000);
    }
    // A last look, since the condition may have come true during the final sleep.
    return done();
}

// Both lists grow together, one value each per successful run, in the order of the runs.
struct Figures {
    std::vector<double> to_silence_ms;
    std::vector<double> to_return_ms;
};

// Speaks and stops the same text again and again in one window. The first run that is not heard,
// does not end or shows no drop makes the whole measurement fail.
bool stop_speaking_twenty_times(const fs::path& root, Figures& figures) {
    // Declared before the engine, which gets only a plain pointer to it, so the output is
    // destroyed after the engine.
    AlsaSoundOutput output("kivo_paced");
    std::unique_ptr<SpeechEngine> engine = make_editor_engine(nullptr);
    engine->sound_output = &output;
    EditorState editor;
    editor.memory_file = (root / "pamet.slv").string();
    editor.engine = engine.get();
    std::unique_ptr<MainWindow> window = open_editor_window(editor);
    if (!window) {
        return false;
    }
    // Twenty copies make the text long enough that the speech does not run out before the stop.
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text +=
            "Днес времето е хубаво и слънчево, а утре според прогнозата ще вали силен дъжд "
            "над цялата страна и ще духа студен вятър от север. ";
    }
    // The literals are UTF-8, while the editor takes Windows-1251 bytes.
    editor.edit_control->set_text(utf8_to_cp1251(text).c_str());
    const fs::path log = root / "paced.log";
    const fs::path drops = root / "drops.log";
    for (int run = 0; run < runs; ++run) {
        // What earlier runs played is still in the log, so it serves as the baseline: with 4.0 s
        // already there, the wait below ends at 4.3 s.
        const std::vector<PacedPiece> before = paced_log(log);
        const double heard_before =
            before.empty()
                ? 0.0
                : static_cast<double>(before.back().bytes_so_far) / paced_bytes_per_second;
        route_command(editor, command_id::speak);
        if (!wait_until([&] { return heard(log, heard_before + 0.3); })) {
            std::fprintf(stderr, "bench_stop_now: the speech was not heard\n");
            return false;
        }
        // Compared directly with the times in the drop log, so both have to come from the same
        // clock.
        const std::int64_t asked = monotonic_ns();
        route_command(editor, command_id::stop_speaking_now);
        // Taken before the wait below, so the second figure holds only the time spent inside the
        // command.
        const std::int64_t returned = monotonic_ns();
        // The speaking thread has to be gone before the next run gives the speak command again.
        if (!wait_until([&] { return !speaking_thread_exists(editor.speaking); })) {
            return false;
        }
        const std::int64_t dropped = last_drop_ns(drops);
        // The last drop may be left from an earlier run, and then it is older than this command.
        // Without this check it would give a negative time.
        if (dropped < asked) {
            std::fprintf(stderr, "bench_stop_now: the playback was not dropped\n");
            return false;
        }
        figures.to_silence_ms.push_back(static_cast<double>(dropped - asked) / 1e6);
        figures.to_return_ms.push_back(static_cast<double>(returned - asked) / 1e6);
    }
    editor.edit_control->set_text("");
    editor.main_window->post_close();
    QApplication::processEvents();
    window.reset();
    // The engine must not keep the address of the local output, so it is detached once the window
    // is gone.
    engine->sound_output = nullptr;
    return true;
}

// Takes its list by value, so sorting leaves the caller's order alone. With 20 values the median
// is the mean of indexes 9 and 10.
void print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: median %.1f ms, worst %.1f ms (goal: under 100 ms)\n", what,
                (ms[runs / 2 - 1] + ms[runs / 2]) / 2, ms.back());
}

}  // namespace

// Runs twice in one process: the first pass prepares the files and the environment and replaces
// itself, the second measures and removes the folder.
int main(int argc, char** argv) {
    // execv keeps the process id, so both passes arrive at the same folder.
    const fs::path root =
        fs::temp_directory_path() / ("kivo_bench_stop_now_" + std::to_string(::getpid()));
    // The unset variable marks the first pass. LD_PRELOAD is read when a program is loaded, so
    // setting it needs a fresh start to take effect.
    if (std::getenv("KIVO_ALSA_DROP_LOG") == nullptr) {
        fs::create_directories(root);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before execv replaces the program.
        std::ofstream(root / "asound.conf") << paced_alsa_config("kivo_paced", root / "paced.log");
        ::setenv("ALSA_CONFIG_PATH", (root / "asound.conf").c_str(), 1);
        ::setenv("KIVO_ALSA_DROP_LOG", (root / "drops.log").c_str(), 1);
        ::setenv("LD_PRELOAD", ALSA_DROP_PROBE_PATH, 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::execv("/proc/self/exe", argv);
        // Reached only when execv failed, as it does not return otherwise.
        std::perror("bench_stop_now: cannot run itself again");
        return 1;
    }
    QApplication application(argc, argv);
    Figures figures;
    const bool done = stop_speaking_twenty_times(root, figures);
    if (done) {
        std::printf("\"Спри веднага\" while speaking, %d times:\n", runs);
        print("to silence at the ALSA device", figures.to_silence_ms);
        print("until the command returns, the speaking thread ended", figures.to_return_ms);
    }
    fs::remove_all(root);
    return done ? 0 : 1;
}

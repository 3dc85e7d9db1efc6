#pragma once
// The real editor window on the offscreen platform, speaking through real ALSA into a pipe:
// ALSA's default device is a file plugin writing into a FIFO that the test reads, so the test
// decides how far a playback may get before it presses the next key.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/speaking_thread.h"
#include "frontend/voice_loader.h"
#include "platform/alsa/alsa_sound_output.h"
#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "platform/qt/qt_edit_control.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"
#include "tests/frontend/speaking_fixture.h"

namespace speaking_window {

namespace fs = std::filesystem;

inline std::string bg(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

// Types the text key by key, as a keyboard with a Bulgarian layout would.
inline void type_text(QWidget* widget, const char* utf8) {
    for (QChar character : QString::fromUtf8(utf8)) {
        const auto key = static_cast<Qt::Key>(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(character), Qt::NoModifier);
    }
}

// The read end of the FIFO, read on a thread of its own up to an allowance of bytes.
class Capture {
public:
    explicit Capture(const fs::path& fifo) {
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd_, 0);
        ::fcntl(fd_, F_SETPIPE_SZ, 4096);
        reader_ = std::thread([this] { read_until_finished(); });
    }
    ~Capture() {
        allow_all();
        finished_ = true;
        reader_.join();
        ::close(fd_);
    }

    void allow(std::size_t bytes) { allowed_ = bytes; }
    void allow_all() { allowed_ = SIZE_MAX; }
    std::size_t received() {
        std::lock_guard lock(mutex_);
        return bytes_.size();
    }
    // Everything written so far; call once nothing writes any more.
    std::vector<std::int16_t> samples() {
        allow_all();
        while (drain() > 0) {
        }
        std::lock_guard lock(mutex_);
        std::vector<std::int16_t> samples(bytes_.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] =
                static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes_[2 * i]) |
                                          static_cast<std::uint8_t>(bytes_[2 * i + 1]) << 8);
        }
        return samples;
    }

private:
    ssize_t drain() {
        std::lock_guard lock(mutex_);
        if (bytes_.size() >= allowed_) {
            return 0;
        }
        char chunk[4096];
        const std::size_t room = std::min(sizeof chunk, allowed_ - bytes_.size());
        const ssize_t got = ::read(fd_, chunk, room);
        if (got > 0) {
            bytes_.append(chunk, static_cast<std::size_t>(got));
        }
        return got;
    }
    void read_until_finished() {
        while (!finished_) {
            if (drain() <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    int fd_ = -1;
    std::mutex mutex_;
    std::string bytes_;
    std::atomic<std::size_t> allowed_{SIZE_MAX};
    std::atomic<bool> finished_{false};
    std::thread reader_;
};

// Keeps the data of every image it is given, as ALSA receives it.
class RecordingOutput : public SoundOutput {
public:
    void play(const std::uint8_t* wav_image, std::size_t bytes) override {
        for (std::size_t i = wav_header_size; i + 1 < bytes; i += 2) {
            samples.push_back(static_cast<std::int16_t>(wav_image[i] | wav_image[i + 1] << 8));
        }
    }
    void stop() override {}
    std::vector<std::int16_t> samples;
};

inline constexpr std::string_view letters_utf8 = "абвгдежзийклмнопрстуфхцчшщъьюя !),.;?";
inline constexpr int samples_per_sound = 1000;  // an utterance of a few words outlasts every buffer

class SpeakingWindowTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("kivo_speaking_window_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "asound.conf")
            << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
            << (folder / "fifo").string() << "\"\n  format \"raw\"\n}\n";
        ::setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
        capture = std::make_unique<Capture>(folder / "fifo");
        previous_directory = fs::current_path();
        fs::current_path(voice_folder());
        output = std::make_unique<AlsaSoundOutput>();
        open_window();
    }

    // The voice the editor finds in the current folder: by default one that spells its text.
    virtual fs::path voice_folder() {
        fs::create_directories(folder / "voice");
        write_spelling_voice_folder(folder / "voice", bg(letters_utf8.data()), samples_per_sound,
                                    5);
        return folder / "voice";
    }

    // Starts the editor as a new run does: a state of its own, the window, the voice.
    void open_window() {
        state = std::make_unique<EditorState>();
        engine = make_editor_engine(nullptr);
        engine->sound_output = output.get();
        state->engine = engine.get();
        state->memory_file = (folder / "pamet.slv").string();
        window = open_editor_window(*state);
        ASSERT_TRUE(window);
        widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget()));
        editor()->setFocus();
    }

    // Closes the window as the user does, so that it writes what it keeps for the next run.
    void close_window() {
        window->post_close();
        for (int waited = 0; waited < 10000 && widget()->isVisible(); waited += 5) {
            QTest::qWait(5);
        }
        window.reset();
    }

    void TearDown() override {
        capture->allow_all();
        end_speaking_at_once(state->speaking, output.get());
        window.reset();
        engine->sound_output = nullptr;
        output.reset();
        capture.reset();
        fs::current_path(previous_directory);
        fs::remove_all(folder);
    }

    QMainWindow* widget() const { return dynamic_cast<QMainWindow*>(window.get()); }
    void menu_command(std::uint16_t id) const {
        for (QAction* action : widget()->findChildren<QAction*>()) {
            if (action->property("kivo_command").toUInt() == id) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << id;
    }
    QtEditControl* editor() const { return dynamic_cast<QtEditControl*>(state->edit_control); }

    // Ctrl+G, then the pipe holds the first utterance a little way into its playback.
    bool speak_and_hold_the_first_utterance() {
        capture->allow(2000);
        QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
        for (int waited = 0; waited < 10000 && capture->received() < 2000; waited += 5) {
            QTest::qWait(5);
        }
        return capture->received() == 2000;
    }

    bool speech_ends() {
        for (int waited = 0; waited < 10000 && speaking_thread_exists(state->speaking);
             waited += 5) {
            QTest::qWait(5);
        }
        return !speaking_thread_exists(state->speaking);
    }

    // What speaking these utterances one after the other sends to the sound device.
    // set_up may change the reference engine's settings once its voice is loaded.
    std::vector<std::int16_t> rendered(
        const std::vector<std::string>& utterances,
        const std::function<void(SpeechEngine&)>& set_up = [](SpeechEngine&) {}) {
        auto reference = std::make_unique<SpeechEngine>();
        reference->trace = nullptr;
        EXPECT_TRUE(load_voice(*reference));
        set_up(*reference);
        allocate_buffers(*reference);
        RecordingOutput output;
        reference->sound_output = &output;
        for (const std::string& utterance : utterances) {
            speak_utterance(*reference, utterance);
        }
        return output.samples;
    }

    fs::path folder;
    fs::path previous_directory;
    std::unique_ptr<Capture> capture;
    std::unique_ptr<AlsaSoundOutput> output;
    std::unique_ptr<SpeechEngine> engine;  // outlives the state that points to it
    std::unique_ptr<EditorState> state;
    std::unique_ptr<MainWindow> window;  // destroyed before the state it reports to
};

}  // namespace speaking_window

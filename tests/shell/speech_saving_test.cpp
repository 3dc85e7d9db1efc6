// Saving the speech from the real editor window: the save dialog, the file's bytes against
// kivo-say -o with the same settings, and a stop that leaves no file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/speech_engine.h"
#include "platform/cp1251.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "platform/status_bar.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/speech_saving.h"
#include "shell/startup.h"
#include "shell/status_messages.h"
#include "tests/documents/modal_script.h"
#include "tests/shell/voice_setting_id.h"
#include "tests/support/temp_folder.h"

// Drives the save-speech command in a real editor window and compares the file it writes with what
// the kivo-say program makes of the same text. The fixture builds an engine, the editor state and
// the window for each test. A test puts text in the edit control and triggers menu actions while
// ModalScript answers the file dialog. It then waits in saving_ends, which keeps the Qt event loop
// running until saving_speech turns false, and reads the finished file after that. The tests
// change the process's current directory, so the fixture saves it and puts it back.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

namespace {

namespace fs = std::filesystem;

std::string bg(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

class SpeechSavingTest : public testing::Test {
protected:
    // The voice folder becomes the current directory before the engine is made. The state gets its
    // engine and memory file before the window opens on it. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override {
        previous_directory = fs::current_path();
        fs::current_path(KIVO_SOURCE_VOICE_DIR);
        state = std::make_unique<EditorState>();
        engine = make_editor_engine(nullptr);
        state->engine = engine.get();
        state->memory_file = folder.path("pamet.slv");
        window = open_editor_window(*state);
        ASSERT_TRUE(window);
    }
    // The window goes first, while the state and engine it works on still exist and the voice
    // folder is still the current directory.
    void TearDown() override {
        window.reset();
        fs::current_path(previous_directory);
    }

    void menu_command(std::uint16_t id) const {
        // Finds the action by its kivo_command property, however deep in the window it sits. An
        // action without the property reads as 0, so 0 is no usable ID here.
        for (QAction* action : dynamic_cast<QMainWindow*>(window.get())->findChildren<QAction*>()) {
            if (action->property("kivo_command").toUInt() == id) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << id;
    }
    bool saving_ends() {
        // Waits in steps of 10 ms up to a nominal 60 seconds. qWait processes events meanwhile,
        // where a plain sleep would block the window's thread.
        for (int waited = 0; waited < 60000 && saving_speech(state->saving); waited += 10) {
            QTest::qWait(10);
        }
        // False means that the time ran out with the saving still going.
        return !saving_speech(state->saving);
    }
    std::string status() const { return state->status_bar->text(); }

    // The whole of text saved as WAV into saved, through the menu and the file dialog.
    bool start_saving(const std::string& text, const std::string& saved) {
        // Filter 0 is below the dialog's numbering from 1, so the format rests on the extension in
        // saved.
        state->edit_control->set_text(text.c_str());
        return ModalScript().choose_file(saved, 0).run(
            [&] { menu_command(command_id::save_speech); });
    }
    static std::string repeated(const std::string& sentence, std::size_t size) {
        std::string text;
        // Adds whole sentences, so the result can run past size. The sentence must not be empty,
        // or the loop never ends.
        while (text.size() < size) {
            text += sentence;
        }
        return text;
    }

    // kivo-say -o of text with the bundled voice and arguments; its file's bytes.
    std::string kivo_say(const std::string& text, const std::string& arguments,
                         const std::string& name = "kivo-say.wav") const {
        const std::string input = folder.write("input.txt", text);
        const std::string output = folder.path(name);
        // The paths stand in single quotes for the shell, so none may contain one. The extension
        // of name sets the output format, as the FLAC comparison below relies on.
        const std::string command = "'" KIVO_SAY_PATH "' --voice '" KIVO_SOURCE_VOICE_DIR "' " +
                                    arguments + " -o '" + output + "' < '" + input + "'";
        // system() returns a wait status, so WIFEXITED has to hold before WEXITSTATUS means
        // anything.
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return read_file(output);
    }

    // Declared first and so destroyed last, after the window, state and engine that may use files
    // in it.
    TempFolder folder;
    fs::path previous_directory;
    std::unique_ptr<SpeechEngine> engine;  // outlives the state that points to it
    std::unique_ptr<EditorState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(SpeechSavingTest, TheSelectionsSpeechHoldsTheBytesKivoSayWritesWithTheSameSettings) {
    const std::string text = bg("Това не се чува. Добър ден, как сте? Днес е хубаво.");
    state->edit_control->set_text(text.c_str());
    // The first sentence and its space take 17 bytes in CP1251, so the selection starts at the
    // second sentence, the same text that substr(17) hands to kivo-say.
    state->edit_control->set_selection(17, static_cast<std::int32_t>(text.size()));
    menu_command(voice_setting_id("Бързо"));
    menu_command(voice_setting_id("15 знака"));
    const std::string saved = folder.path("реч.wav");
    FileDialogSeen seen;
    ASSERT_TRUE(ModalScript().choose_file(saved, 0, &seen).run([&] {
        menu_command(command_id::save_speech);
    }));
    EXPECT_TRUE(seen.save_mode);
    EXPECT_EQ(seen.labels, (std::vector<std::string>{"Звук (*.wav)", "FLAC, без загуби (*.flac)",
                                                     "Ogg Vorbis (*.ogg)",
                                                     "Opus, най-малък (*.opus)", "MP3 (*.mp3)"}));
    ASSERT_TRUE(saving_ends());
    EXPECT_EQ(status(), status_message::speech_saved);
    const std::string bytes = read_file(saved);
    // A plain WAV header takes 44 bytes, so a larger file holds samples too.
    EXPECT_GT(bytes.size(), 44u);
    EXPECT_TRUE(bytes == kivo_say(text.substr(17), "--speed 0.66 --utterance 15"));
    // Without the speed the bytes must differ, which shows that the equality above depends on the
    // menu's speed choice.
    EXPECT_FALSE(bytes == kivo_say(text.substr(17), "--utterance 15"));
}

// The saving's engine shares the voice the editor loaded; reloading it meanwhile changes
// nothing of what is being saved.
TEST_F(SpeechSavingTest, AVoiceReloadWhileSavingLeavesTheSavedSpeechAsItWas) {
    // The sentence is 40 bytes long, so this is exactly 150 copies.
    const std::string text = repeated(bg("Днес е 25 декември, а пролетта е далеч. "), 6000);
    const std::string saved = folder.path("reload.wav");
    ASSERT_TRUE(start_saving(text, saved));
    // The reloads test something only if they overlap the saving, so it must still be running
    // here.
    EXPECT_TRUE(saving_speech(state->saving));
    for (int reload = 0; reload < 3; ++reload) {
        menu_command(command_id::reload_voice);
    }
    ASSERT_TRUE(saving_ends());
    EXPECT_EQ(status(), status_message::speech_saved);
    EXPECT_TRUE(read_file(saved) == kivo_say(text, ""));
}

TEST_F(SpeechSavingTest, TheFormatIsTheNamesOrElseTheChosenFiltersWithItsExtension) {
    const std::string text = bg("Добър ден, как сте?");
    state->edit_control->set_text(text.c_str());
    struct {
        const char* name;
        int filter;  // from 1, as the dialog lists them
        const char* file;
        // Opus is stored in an Ogg container, so filter 4 gives a file that begins with OggS.
        const char* magic;
    } const cases[] = {
        {"реч.flac", 0, "реч.flac", "fLaC"},
        {"реч", 4, "реч.opus", "OggS"},
        {"глас", 2, "глас.flac", "fLaC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ModalScript().choose_file(folder.path(c.name), c.filter).run([&] {
            menu_command(command_id::save_speech);
        }));
        ASSERT_TRUE(saving_ends());
        EXPECT_EQ(read_file(folder.path(c.file)).substr(0, 4), c.magic);
        // A name without an extension must not also appear as a bare file beside the one with it.
        // For a name that already has its extension the second half is false, and the check
        // passes.
        EXPECT_FALSE(fs::exists(folder.path(c.name)) && std::string(c.name) != c.file);
    }
    EXPECT_TRUE(read_file(folder.path("реч.flac")) == kivo_say(text, "", "kivo-say.flac"));
}

TEST_F(SpeechSavingTest, AStoppedSavingLeavesNoFile) {
    const std::string saved = folder.path("long.wav");
    // The sentence is 37 bytes long, so 27,028 copies make 1,000,036 bytes, enough for the saving
    // to be still under way when it is stopped.
    ASSERT_TRUE(
        start_saving(repeated(bg("Дълъг текст, който се записва дълго. "), 1000000), saved));
    ASSERT_TRUE(saving_speech(state->saving));
    EXPECT_NE(status().find(bg("Записвам звука: ")), std::string::npos);
    QTest::qWait(150);
    menu_command(command_id::stop_saving_speech);
    ASSERT_TRUE(saving_ends());
    EXPECT_EQ(status(), status_message::speech_saving_cancelled);
    EXPECT_FALSE(fs::exists(saved));
    // The count takes in the whole folder, so pamet.slv must not have been written by now either.
    EXPECT_EQ(count_entries(folder.root()), 0);  // no temporary file either
}

}  // namespace

// Reading aloud as the user follows it, in the real editor window: the spoken utterance
// highlighted, speaking from the caret, the status line, and the voice choices that are
// remembered and marked in the menu.

#include <QMenu>
#include <QMenuBar>
#include <map>

#include "documents/document_commands.h"
#include "platform/status_bar.h"
#include "shell/status_messages.h"
#include "shell/voice_choices.h"
#include "shell/voice_settings.h"
#include "tests/shell/speaking_window_fixture.h"

// Follows speech through the real editor window by controlling how many bytes the captured sound
// device accepts. A test allows just enough to stop inside a chosen utterance, checks the
// highlight, status line or menu marks there, then lets the rest through and waits for the end.
// What was heard is compared with samples rendered separately from the same texts. Later tests use
// the bundled voice and reopen the window to see which choices survive. ThreadSanitizer's runtime
// calls this function for its options, here to ignore modules built without instrumentation.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

namespace {

using namespace speaking_window;

// Utterances at length 5: 0-7 "Здравей", 7-13 ", свят", 13-26 ". Как си днес", 26-27 "?".
const char* const sentence_utf8 = "Здравей, свят. Как си днес?";

// Argument-dependent lookup from inside gtest's templates does not reach the unnamed namespace, so
// the tests write the comparison out inside EXPECT_TRUE, where this operator is visible.
bool operator==(EditSelection a, EditSelection b) {
    return a.start == b.start && a.end == b.end;
}

class ReadingAloudTest : public SpeakingWindowTest {
protected:
    // Lets the pipe take bytes in all and waits until it has.
    bool hold_at(std::size_t bytes) {
        capture->allow(bytes);
        // The limit is a running total, not an addition to what was already let through. qWait
        // runs the event loop while waiting, and after about ten seconds the loop gives up so that
        // a stuck device fails the test instead of hanging it.
        for (int waited = 0; waited < 10000 && capture->received() < bytes; waited += 5) {
            QTest::qWait(5);
        }
        // Equality is meant: receiving more than was allowed is a failure too.
        return capture->received() == bytes;
    }
    // The bytes that speaking the utterance sends to the device.
    std::size_t bytes_of(const char* utf8) { return 2 * rendered({bg(utf8)}).size(); }

    // Polls because the highlight follows the sound from the event loop, some time after the bytes
    // have gone through. The last comparison decides, so a timeout returns false.
    bool highlight_becomes(EditSelection wanted) {
        for (int waited = 0; waited < 10000 && !(state->edit_control->highlight() == wanted);
             waited += 5) {
            QTest::qWait(5);
        }
        return state->edit_control->highlight() == wanted;
    }
    std::string status() const { return state->status_bar->text(); }
    QAction* item(std::uint16_t id) const {
        for (QAction* action : widget()->findChildren<QAction*>()) {
            // An action without the property reads as 0, so an id of 0 would match such an action;
            // the result is null when nothing matches.
            if (action->property("kivo_command").toUInt() == id) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(ReadingAloudTest, EachUtteranceIsHighlightedInTurnAndTheSelectionStaysAsItWas) {
    state->edit_control->set_text(bg(sentence_utf8).c_str());
    // The caret sits inside the first word, and the highlight is still expected to begin at 0:
    // this command speaks the whole text, and the caret must not move with the highlight.
    state->edit_control->set_selection(3, 3);
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    const std::size_t first = bytes_of("Здравей");
    const std::size_t second = bytes_of(", свят");
    EXPECT_TRUE(highlight_becomes({0, 7}));
    // All of the first utterance and 2000 bytes, or 1000 samples, of the second: the device stops
    // inside the second one, so its highlight cannot pass before it is seen.
    ASSERT_TRUE(hold_at(first + 2000));
    EXPECT_TRUE(highlight_becomes({7, 13}));
    ASSERT_TRUE(hold_at(first + second + 2000));
    EXPECT_TRUE(highlight_becomes({13, 26}));
    // The extra parentheses are needed because the preprocessor would take the comma in {3, 3} as
    // separating macro arguments.
    EXPECT_TRUE((state->edit_control->selection() == EditSelection{3, 3}));
    EXPECT_EQ(state->edit_control->caret(), 3);
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    EXPECT_TRUE((state->edit_control->highlight() == EditSelection{}));
    EXPECT_TRUE((state->edit_control->selection() == EditSelection{3, 3}));
    EXPECT_EQ(state->edit_control->caret(), 3);
}

TEST_F(ReadingAloudTest, TheHighlightMovesWithForwardAndBack) {
    struct Case {
        Qt::Key key;
        EditSelection next;
    };
    // Both jumps count from 7, where the utterance being heard ends: 7 + 5 = 12 starts the next
    // one at the last letter of "свят", and 7 - 5 = 2 starts it inside "Здравей". The ends, 26 and
    // 13, are again punctuation marks.
    const Case cases[] = {
        {Qt::Key_0, {12, 26}},  // forward: the 5 bytes from the comma are skipped
        {Qt::Key_9, {2, 13}},   // back: the 5 bytes before the comma again
    };
    state->edit_control->set_text(bg(sentence_utf8).c_str());
    const std::size_t first = bytes_of("Здравей");
    // The device's byte count runs on from one pass to the next, so each limit is set relative to
    // what the earlier pass sent.
    std::size_t heard = 0;
    for (const Case& c : cases) {
        // The limit must be back in place before Ctrl+G, since the previous pass ended with
        // allow_all and the speech would otherwise run through.
        capture->allow(heard + 2000);
        QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(hold_at(heard + 2000));
        EXPECT_TRUE(highlight_becomes({0, 7}));
        QTest::keyClick(editor(), c.key, Qt::ControlModifier);
        // The sum counts the whole first utterance: it is played to its end after the key, and the
        // jump shows in the one that follows.
        ASSERT_TRUE(hold_at(heard + first + 2000));
        EXPECT_TRUE(highlight_becomes(c.next)) << QTest::toString(c.key);
        capture->allow_all();
        ASSERT_TRUE(speech_ends());
        EXPECT_TRUE((state->edit_control->highlight() == EditSelection{}));
        heard = capture->received();
    }
}

TEST_F(ReadingAloudTest, AnEditWhileSpeakingDropsTheHighlightForTheRestOfTheSpeech) {
    state->edit_control->set_text(bg(sentence_utf8).c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    EXPECT_TRUE(highlight_becomes({0, 7}));
    type_text(editor(), "ж");
    EXPECT_TRUE((state->edit_control->highlight() == EditSelection{}));
    // Sound goes on after the edit. By now the second utterance is being heard, where an unedited
    // text would show {7, 13}, so an empty highlight here means the speech no longer sets it.
    ASSERT_TRUE(hold_at(bytes_of("Здравей") + 2000));
    QTest::qWait(100);  // five ticks of the watch
    EXPECT_TRUE((state->edit_control->highlight() == EditSelection{}));
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
}

TEST_F(ReadingAloudTest, CtrlShiftGSpeaksFromTheCaretToTheEnd) {
    state->edit_control->set_text(bg(sentence_utf8).c_str());
    // Position 15 is the first letter of "Как", after the full stop and the space; the 11
    // characters from there end at 26, before the question mark.
    state->edit_control->set_selection(15, 15);
    capture->allow(2000);
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(highlight_becomes({15, 26}));
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    EXPECT_TRUE(capture->samples() == rendered({bg("Как си днес"), bg("?")}));
    EXPECT_EQ(state->edit_control->caret(), 15);
}

TEST_F(ReadingAloudTest, TheStatusLineSaysWhatTheSpeechDoes) {
    EXPECT_EQ(status(), bg("Отворен свитък."));
    state->edit_control->set_text(bg("Първото изречение е дълго, второто не се чува.").c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    EXPECT_EQ(status(), status_message::speaking);
    QTest::keyClick(editor(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(status(), status_message::stopped);
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    // The end of the sound after a stop must not replace the message with the one for finished
    // speech.
    EXPECT_EQ(status(), status_message::stopped);

    state->edit_control->set_text(bg("Кратко.").c_str());
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(status(), status_message::speaking);
    ASSERT_TRUE(speech_ends());
    EXPECT_EQ(status(), status_message::finished);

    menu_command(9081);
    EXPECT_EQ(status(), status_message::voice_reloaded);
}

TEST_F(ReadingAloudTest, TheStatusLineSaysTheDocumentWasSaved) {
    const fs::path document = folder / "doc.txt";
    std::ofstream(document) << "old";
    ASSERT_TRUE(open_document(*state, document.c_str()));
    state->edit_control->set_text("new");
    // Ctrl+F is the save key in kivo's own key scheme, not a search.
    QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(status(), bg("Записах свитъка."));
    std::ifstream saved(document);
    std::string text;
    saved >> text;
    EXPECT_EQ(text, "new");
}

// After each command, every group marks exactly the item in force: the command's own, and
// "Различни периоди" after "Нормална скорост", which sets the periods back too.
TEST_F(ReadingAloudTest, TheCheckMarksFollowEveryCommand) {
    // The expected mark for each group, kept by the test itself and updated with each command it
    // sends.
    std::map<VoiceGroup, std::uint16_t> in_force;
    auto choose = [&](const VoiceSettingsCommand& command) {
        menu_command(command.id);
        in_force[voice_group(command)] = command.id;
        if (command.id == 9088) {
            in_force[VoiceGroup::periods] = 9118;
        }
    };
    // One choice from each of these groups gives the map a known start. A group without an entry
    // would read as 0, and the loop below would expect none of its items to be marked.
    for (std::uint16_t id : {9088, 9092, 9098, 9107, 9118}) {
        choose(*find_voice_settings_command(id));
    }
    for (const VoiceSettingsCommand& command : voice_settings_commands()) {
        choose(command);
        for (const VoiceSettingsCommand& other : voice_settings_commands()) {
            QAction* action = item(other.id);
            ASSERT_NE(action, nullptr);
            // Looking at every item after every command also catches a mark left behind in the
            // same group and one disturbed in another.
            EXPECT_EQ(action->isChecked(), in_force[voice_group(other)] == other.id)
                << "after " << command.id << ": " << other.id;
        }
    }
}

// The bundled voice, whose voiced sounds the speed and the periods change.
class RememberedChoicesTest : public ReadingAloudTest {
protected:
    fs::path voice_folder() override { return KIVO_SOURCE_VOICE_DIR; }
};

// The bundled voice's own utterance length, 300, is no item of "&Изказ": the nearest is marked
// from the start, and a chosen item takes the mark.
TEST_F(RememberedChoicesTest, TheUtteranceMenuMarksTheItemNearestTheVoicesOwnLength) {
    // The marks below follow from this number: 300 is 60 away from 240 but 270 away from 30. If
    // the voice's own length changes, the test stops here instead of failing on a mark.
    ASSERT_EQ(setting_value(*state->engine, VoiceSetting::utterance_length), 300.0f);
    for (std::uint16_t id : {9107, 9103, 9104, 9105, 9106}) {
        EXPECT_EQ(item(id)->isChecked(), id == 9106) << id;  // "240 знака"
    }
    menu_command(9103);  // "30 знака"
    EXPECT_TRUE(item(9103)->isChecked());
    EXPECT_FALSE(item(9106)->isChecked());
}

TEST_F(RememberedChoicesTest, ChoicesOutliveARestartAndAReloadForgetsThem) {
    menu_command(9109);  // "Бързо"
    menu_command(9114);  // "Периоди: 3"
    close_window();
    ASSERT_TRUE(fs::exists(folder / voice_choices_name));
    open_window();
    EXPECT_TRUE(item(9109)->isChecked());
    EXPECT_TRUE(item(9114)->isChecked());

    const std::string text = bg("Добър ден.");
    state->edit_control->set_text(text.c_str());
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(speech_ends());
    // The expected sound comes from a separate engine with the values behind the two menu items
    // set by hand, so it does not depend on the stored choices being read properly.
    const std::vector<std::int16_t> chosen = rendered({text}, [](SpeechEngine& engine) {
        engine.settings.speed_on = 1;
        engine.settings.speed_factor = 0.66f;
        engine.settings.periods = 3;
    });
    EXPECT_TRUE(capture->samples() == chosen);
    // Without this the comparison above would prove little, as it would also pass if the choices
    // made no difference to the sound of this text.
    EXPECT_FALSE(rendered({text}) == chosen);

    menu_command(9081);
    EXPECT_FALSE(fs::exists(folder / voice_choices_name));
    EXPECT_FALSE(item(9109)->isChecked());
    EXPECT_FALSE(item(9114)->isChecked());
    // A newly loaded engine supplies the voice's own values, so the test needs no copy of them.
    auto configured = std::make_unique<SpeechEngine>(nullptr);
    ASSERT_TRUE(load_voice(*configured));
    for (VoiceSetting setting :
         {VoiceSetting::speed_on, VoiceSetting::speed_factor, VoiceSetting::periods}) {
        EXPECT_EQ(setting_value(*state->engine, setting), setting_value(*configured, setting));
    }
    // Another restart shows that the reload also holds for the next session and not just for the
    // open window.
    close_window();
    open_window();
    EXPECT_EQ(state->engine->settings.periods, configured->settings.periods);
}

}  // namespace

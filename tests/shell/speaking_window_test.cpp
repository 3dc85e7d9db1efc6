// Speaking from the real editor window: Ctrl+G, stop, a speak after a stop, reload and
// closing while speaking.

#include "platform/status_bar.h"
#include "resources/command_ids.h"
#include "shell/status_messages.h"
#include "tests/shell/speaking_window_fixture.h"
#include "tests/shell/voice_setting_id.h"

// Qt's own worker threads synchronize inside the uninstrumented Qt libraries, where
// ThreadSanitizer cannot see it; our code, which is instrumented, stays fully checked.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

namespace {

using namespace speaking_window;

bool operator==(EditSelection a, EditSelection b) {
    return a.start == b.start && a.end == b.end;
}

TEST_F(SpeakingWindowTest, CtrlGSpeaksTheTypedSentenceUtteranceByUtterance) {
    type_text(editor(), "Здравей, свят. Как си днес?");
    ASSERT_EQ(editor()->text_length(), 27);
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(speech_ends());
    const std::vector<std::int16_t> heard = capture->samples();
    // Utterances of more than 5 bytes, each mark starting the next one.
    const std::vector<std::int16_t> expected =
        rendered({bg("Здравей"), bg(", свят"), bg(". Как си днес"), bg("?")});
    EXPECT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
}

TEST_F(SpeakingWindowTest, OnlyTheSelectionIsSpoken) {
    state->edit_control->set_text(bg("Първо изречение. Второ, избрано. Трето.").c_str());
    state->edit_control->set_selection(17, 31);
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(speech_ends());
    EXPECT_TRUE(capture->samples() == rendered({bg("Второ, избрано")}));
}

TEST_F(SpeakingWindowTest, CtrlHStopsAfterTheUtteranceThatPlays) {
    const std::string first = bg("Първото изречение е дълго и се чува цялото");
    const std::string text =
        first + bg(". Второто не се чува. Нито третото, нито което и да е след него.");
    state->edit_control->set_text(text.c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    QTest::keyClick(editor(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(state->speaking.speaking_busy, 0);
    EXPECT_TRUE(speaking_thread_exists(state->speaking));
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    EXPECT_TRUE(capture->samples() == rendered({first}));
}

// Escape and "Спри веднага" cut the utterance that plays: the thread has ended when the key
// returns, the device got no more than what it held, the highlight is gone.
TEST_F(SpeakingWindowTest, StopNowCutsTheUtteranceThatPlays) {
    const std::string first = bg("Първото изречение е дълго, но се чува само началото му");
    state->edit_control->set_text((first + bg(". Второто не се чува.")).c_str());
    const std::size_t whole_first = rendered({first}).size();
    const std::function<void()> stops[] = {
        [&] { QTest::keyClick(editor(), Qt::Key_Escape); },
        [&] { menu_command(command_id::stop_speaking_now); },
    };
    for (const auto& stop : stops) {
        const std::size_t before = capture->received();
        capture->allow(before + 2000);
        QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
        for (int waited = 0; waited < 10000 && capture->received() < before + 2000; waited += 5) {
            QTest::qWait(5);
        }
        for (int waited = 0; waited < 10000 && state->edit_control->highlight().end == 0;
             waited += 5) {
            QTest::qWait(5);
        }
        ASSERT_GT(state->edit_control->highlight().end, 0);
        // The device takes sound again a little after the key, as a card goes on playing.
        std::thread device([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            capture->allow_all();
        });
        stop();
        device.join();
        EXPECT_FALSE(speaking_thread_exists(state->speaking));
        EXPECT_TRUE((state->edit_control->highlight() == EditSelection{}));
        EXPECT_EQ(state->status_bar->text(), status_message::stopped_now);
        QTest::qWait(50);
        // What the pipe and the file plugin held when the playback was dropped, no more.
        EXPECT_LT(capture->samples().size() * 2 - before, 2000u + 3 * 4096u);
        EXPECT_LT(capture->samples().size() * 2 - before, whole_first);
    }
}

TEST_F(SpeakingWindowTest, EscapeWhileSilentChangesNothing) {
    state->edit_control->set_text(bg("Текст.").c_str());
    state->status_bar->set_text(bg("Отворен свитък.").c_str());
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(state->status_bar->text(), bg("Отворен свитък."));
    EXPECT_EQ(state->edit_control->text_length(), 6);
}

TEST_F(SpeakingWindowTest, ASpeakAfterAStopStartsOnceTheStoppedUtteranceHasEnded) {
    const std::string first = bg("Първото изречение е дълго и се чува цялото");
    state->edit_control->set_text((first + bg(". Второто не се чува. Трето.")).c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    QTest::keyClick(editor(), Qt::Key_H, Qt::ControlModifier);
    const std::int32_t third = static_cast<std::int32_t>(state->edit_control->text_length()) - 6;
    state->edit_control->set_selection(third, third + 5);
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);  // ignored: one is waiting
    EXPECT_EQ(capture->received(), 2000u);  // the keys were handled while it plays
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    EXPECT_TRUE(capture->samples() == rendered({first, bg("Трето")}));
}

TEST_F(SpeakingWindowTest, AReloadWhileSpeakingWaitsForTheThreadAndStopsTheSpeech) {
    const std::string first = bg("Първото изречение е дълго и се чува цялото");
    state->edit_control->set_text(
        (first + bg(". Второто не се чува, защото гласът се презарежда.")).c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    menu_command(voice_setting_id("240 знака"));
    menu_command(command_id::reload_voice);          // "&Презареди глас"
    EXPECT_EQ(state->engine->settings.utterance_length,
              240);  // not reloaded under the playing utterance
    EXPECT_EQ(state->speaking.speaking_busy, 0);
    capture->allow_all();
    ASSERT_TRUE(speech_ends());
    EXPECT_EQ(state->engine->settings.utterance_length, 5);  // reloaded once the thread had ended
    EXPECT_TRUE(capture->samples() == rendered({first}));
}

TEST_F(SpeakingWindowTest, ClosingWhileSpeakingEndsTheSpeech) {
    const std::string first = bg("Едно, две");
    state->edit_control->set_text(
        (first + bg(", три, четири, пет, шест, седем, осем, девет.")).c_str());
    ASSERT_TRUE(speak_and_hold_the_first_utterance());
    capture->allow_all();
    window->post_close();
    for (int waited = 0; waited < 10000 && widget()->isVisible(); waited += 5) {
        QTest::qWait(5);
    }
    EXPECT_FALSE(speaking_thread_exists(state->speaking));
    EXPECT_LE(capture->samples().size(), rendered({first}).size());
}

}  // namespace

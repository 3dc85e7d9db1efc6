// The speaking thread's cuts and requests, with a sound output that holds every playback
// until the test releases it, so each request lands during a known utterance.

#include "frontend/speaking_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/frontend/speaking_fixture.h"

namespace {

// Drives the speaking thread from the test's own thread, which stands in for the GUI thread. The
// usual order is to choose an utterance length, speak a text, wait until a playback is held, give
// requests, release the playback, take in the thread's end with await_thread_end and compare what
// reached the output. Waiting for the held playback first fixes which utterance a request lands
// in. The fixture's state and engine are shared by all steps of a test, and an output that a test
// puts in itself must outlive the thread that plays into it.
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz!),.;?";

// 45 bytes with marks at 10 ",", 22 "?", 33 ".", 37 "," and 44 "!".
std::string marked_text() {
    std::string text;
    for (int i = 0; i < 45; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    // The marks replace letters instead of being inserted, so the length stays 45 and the ranges
    // in the tests index straight into this string.
    text[10] = ',';
    text[22] = '?';
    text[33] = '.';
    text[37] = ',';
    text[44] = '!';
    return text;
}

class SpeakingThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_spelling_voice(*engine, folder.path(), letters);
        engine->sound_output = &output;
    }

    void TearDown() override {
        // Runs after a failed assertion too, when a playback may still be held. Releasing it and
        // then ending the thread leaves nothing running that could use the fixture's members once
        // they are destroyed.
        output.release_all();
        end_speaking_at_once(state, &output);
    }

    // Plays the GUI thread's part once the speaking thread has raised its end.
    bool await_thread_end() {
        // Gives up after 10000 sleeps of at least 1 ms, so a thread stuck in a playback fails the
        // test instead of hanging it.
        for (int waited = 0; waited < 10000 && state.thread_ended == 0; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (state.thread_ended == 0) {
            return false;
        }
        // Follow-up work happens in this call, on the test's thread: a waiting text is started or
        // a postponed reload is run. A test that expects a waiting text to be spoken therefore
        // awaits two ends.
        speaking_thread_ended(state, *engine);
        return true;
    }

    // Ranges include both ends: {0, 21} takes 22 bytes, and {44, 44} the single "!".
    std::vector<std::string> spelled(const std::string& text,
                                     const std::vector<std::pair<int, int>>& ranges) {
        std::vector<std::string> utterances;
        for (auto [first, last] : ranges) {
            utterances.push_back(spelled_utterance(text.substr(first, last - first + 1)));
        }
        return utterances;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine = std::make_unique<SpeechEngine>();
    HoldingOutput output;
    Speaking state;
};

// One run of speak_text over marked_text(). The new length, if there is one, is set before the
// requests of during_first, so a skip is measured with it.
struct CutCase {
    const char* name;
    int utterance_length;
    const char* before_speak;                     // requests given while idle
    const char* during_first;                     // requests given while the first utterance plays
    int length_during_first;                      // utterance_length chosen then; 0 keeps it
    std::vector<std::pair<int, int>> utterances;  // first and last byte of each
};

void give_requests(Speaking& state, std::string_view requests) {
    for (char request : requests) {
        switch (request) {
            case 'f':
                forward_command(state);
                break;
            case 'b':
                back_command(state);
                break;
            case 's':
                stop_command(state);
                break;
            default:
                break;
        }
    }
}

TEST_F(SpeakingThreadTest, CutsAndRequests) {
    // An utterance ends before the first mark that lies beyond its start plus the length. With 15,
    // the start 0 looks beyond 15 and stops before 22; the start 22 looks beyond 37, so the comma
    // at 37 itself does not count and the cut falls before 44. A skip moves the next start by the
    // length: forward from 22 gives 37, back gives 7, which then runs to 32 because the mark at 22
    // is not beyond 22.
    const CutCase cases[] = {
        {"no request", 15, "", "", 0, {{0, 21}, {22, 43}, {44, 44}}},
        {"long utterances", 300, "", "", 0, {{0, 44}}},
        {"short utterances", 5, "", "", 0, {{0, 9}, {10, 21}, {22, 32}, {33, 43}, {44, 44}}},
        {"forward during the first", 15, "", "f", 0, {{0, 21}, {37, 44}}},
        {"back during the first", 15, "", "b", 0, {{0, 21}, {7, 32}, {33, 44}}},
        {"forward and back cancel", 15, "", "fb", 0, {{0, 21}, {22, 43}, {44, 44}}},
        {"back while idle", 15, "b", "", 0, {}},
        {"forward while idle", 15, "f", "", 0, {{15, 32}, {33, 44}}},
        {"stop during the first", 15, "", "s", 0, {{0, 21}}},
        {"a longer length takes effect", 15, "", "", 30, {{0, 21}, {22, 44}}},
        // back by 23 from byte 23 would start at -1: the utterance starts at the text's start
        {"back past the start", 15, "", "b", 23, {{0, 21}, {0, 32}, {33, 44}}},
    };
    const std::string text = marked_text();
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        HoldingOutput fresh;
        engine->sound_output = &fresh;
        engine->settings.utterance_length = c.utterance_length;
        give_requests(state, c.before_speak);
        speak_text(state, *engine, text);
        // With no utterance expected there is no playback to wait for, and the wait would only
        // time out and fail.
        if (!c.utterances.empty()) {
            ASSERT_TRUE(fresh.wait_for_playbacks(1));
            if (c.length_during_first != 0) {
                engine->settings.utterance_length = c.length_during_first;
            }
            give_requests(state, c.during_first);
            // Released only after the length and the requests are set, so they are in place before
            // the thread goes on to its next utterance.
            fresh.release_all();
        }
        ASSERT_TRUE(await_thread_end());
        EXPECT_EQ(fresh.played(), spelled(text, c.utterances));
        EXPECT_EQ(fresh.interrupted(), 0);
        // The cases share one state, so a request left standing here would shift the cuts of the
        // next case.
        EXPECT_EQ(state.speaking_busy, 0);
        EXPECT_EQ(state.stop_speaking, 0);
        EXPECT_EQ(state.skip_forward, 0);
        EXPECT_EQ(state.skip_back, 0);
        EXPECT_FALSE(speaking_thread_exists(state));
    }
}

TEST_F(SpeakingThreadTest, StopLetsTheUtteranceFinishAndStartsNoOther) {
    engine->settings.utterance_length = 15;
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(output.wait_for_playbacks(1));
    stop_command(state);
    // Busy drops at the stop itself, while the thread still exists and plays.
    EXPECT_EQ(state.speaking_busy, 0);
    EXPECT_EQ(output.playing(), 1);  // not cut short
    // Lets just one playback end. If a second utterance began, it would be held and
    // await_thread_end would time out.
    output.release();
    ASSERT_TRUE(await_thread_end());
    EXPECT_EQ(output.played().size(), 1u);
    EXPECT_EQ(output.interrupted(), 0);
}

TEST_F(SpeakingThreadTest, SpeakWhileSpeakingIsIgnored) {
    engine->settings.utterance_length = 15;
    const std::string text = marked_text();
    speak_text(state, *engine, text);
    ASSERT_TRUE(output.wait_for_playbacks(1));
    // Dropped, not queued: a single thread end follows and no thread is left.
    speak_text(state, *engine, "zzz");
    output.release_all();
    ASSERT_TRUE(await_thread_end());
    EXPECT_EQ(output.played(), spelled(text, {{0, 21}, {22, 43}, {44, 44}}));
    EXPECT_FALSE(speaking_thread_exists(state));
}

TEST_F(SpeakingThreadTest, SpeakAfterStopWaitsForTheFinishingThread) {
    engine->settings.utterance_length = 15;
    const std::string text = marked_text();
    speak_text(state, *engine, text);
    ASSERT_TRUE(output.wait_for_playbacks(1));
    stop_command(state);
    speak_text(state, *engine, "new, text");  // returns at once: the first still plays
    EXPECT_EQ(output.playing(), 1);
    EXPECT_EQ(state.stop_speaking, 1);  // the stop still stands for the finishing thread
    // One text is already waiting, and a further one does not replace it.
    speak_text(state, *engine, "ignored");
    output.release_all();
    ASSERT_TRUE(await_thread_end());  // the first ends; the waiting text starts
    ASSERT_TRUE(await_thread_end());
    EXPECT_EQ(output.played(), (std::vector<std::string>{spelled_utterance(text.substr(0, 22)),
                                                         spelled_utterance("new, text")}));
}

TEST_F(SpeakingThreadTest, StopCancelsAWaitingSpeak) {
    engine->settings.utterance_length = 15;
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(output.wait_for_playbacks(1));
    stop_command(state);
    speak_text(state, *engine, "never");
    // The second stop drops the waiting text, so one thread end is enough and nothing new starts.
    stop_command(state);
    output.release_all();
    ASSERT_TRUE(await_thread_end());
    EXPECT_EQ(output.played().size(), 1u);
    EXPECT_FALSE(speaking_thread_exists(state));
}

TEST_F(SpeakingThreadTest, ReloadWaitsUntilTheThreadHasEnded) {
    engine->settings.utterance_length = 15;
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(output.wait_for_playbacks(1));
    int reloads = 0;
    // The request also acts as a stop: busy drops, the held utterance finishes and no other
    // follows. The callback has to find the thread already gone, since it replaces the voice the
    // thread reads.
    reload_voice_when_silent(state, [&] {
        EXPECT_FALSE(speaking_thread_exists(state));
        ++reloads;
    });
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(state.speaking_busy, 0);
    output.release();
    ASSERT_TRUE(await_thread_end());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(output.played().size(), 1u);

    reload_voice_when_silent(state, [&] { ++reloads; });  // idle: at once
    EXPECT_EQ(reloads, 2);
}

TEST_F(SpeakingThreadTest, ClosingCutsThePlaybackShortAndJoins) {
    engine->settings.utterance_length = 15;
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(output.wait_for_playbacks(1));
    speak_text(state, *engine, "ignored");
    // Nothing releases the playback here; it ends through the output's stop(), and the call itself
    // joins, so await_thread_end is not needed.
    end_speaking_at_once(state, &output);
    EXPECT_FALSE(speaking_thread_exists(state));
    EXPECT_EQ(output.played().size(), 1u);
    EXPECT_EQ(output.interrupted(), 1);
}

// A device that does not hear stop(): each playback lasts until the test lets it go.
class DeafOutput : public SoundOutput {
public:
    void play(const std::uint8_t*, std::size_t) override {
        std::unique_lock lock(mutex_);
        ++playbacks_;
        changed_.notify_all();
        // let_go_ is never reset, so playbacks after let_go() return at once.
        changed_.wait(lock, [this] { return let_go_; });
    }
    void stop() override {}

    bool wait_for_playback() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return playbacks_ > 0; });
    }
    void let_go() {
        std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int playbacks_ = 0;
    bool let_go_ = false;
};

TEST_F(SpeakingThreadTest, ClosingWaitsNoLongerThanAskedForAThreadHeldUpInTheDevice) {
    DeafOutput deaf;
    engine->sound_output = &deaf;
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(deaf.wait_for_playback());
    // On a timeout the thread stays joinable and the call can be repeated, as it is below.
    EXPECT_FALSE(end_speaking_within(state, &deaf, std::chrono::milliseconds(20)));
    EXPECT_TRUE(speaking_thread_exists(state));
    EXPECT_EQ(state.stop_speaking, 1) << "the request stands for when the device lets go";
    // Needed before the test returns, because the thread is still inside this local object's
    // play().
    deaf.let_go();
    EXPECT_TRUE(end_speaking_within(state, &deaf, std::chrono::seconds(5)));
    EXPECT_FALSE(speaking_thread_exists(state));
    engine->sound_output = &output;

    // A device that hears the stop: the thread is joined within the wait.
    speak_text(state, *engine, marked_text());
    ASSERT_TRUE(output.wait_for_playbacks(1));
    EXPECT_TRUE(end_speaking_within(state, &output, std::chrono::seconds(5)));
    EXPECT_FALSE(speaking_thread_exists(state));
    EXPECT_EQ(output.interrupted(), 1);
}

TEST_F(SpeakingThreadTest, ATextOfAnyLengthIsSpokenWhole) {
    std::string marked;
    for (int i = 0; i < 70000; ++i) {
        // A comma at 96, 193, 290 and so on; the second text has no mark at all to cut at.
        marked.push_back(i % 97 == 96 ? ',' : static_cast<char>('a' + i % 26));
    }
    const std::string unmarked(70000, 'k');
    for (const std::string& text : {marked, unmarked}) {
        HoldingOutput fresh;
        fresh.release_all();
        engine->sound_output = &fresh;
        speak_text(state, *engine, text);
        ASSERT_TRUE(await_thread_end());
        std::string spoken;
        for (const std::string& utterance : fresh.played()) {
            for (char byte : utterance) {
                // Removes the padding that spelled_utterance describes. Neither text contains a
                // space or a full stop, so no spoken byte is lost with it.
                if (byte != ' ' && byte != '.') {
                    spoken.push_back(byte);
                }
            }
        }
        EXPECT_EQ(spoken.size(), text.size());
        // Compared as a bool so that a failure does not print two strings of 70000 bytes.
        EXPECT_TRUE(spoken == text);
    }
}

}  // namespace

#pragma once
// Speaking the editor's text on a background thread: the speak, stop, forward and back
// commands, and the one speaking thread that cuts the text into utterances and speaks them.
//
// At most one speaking thread exists. The GUI thread runs every function here; the speaking
// thread only reads shared_text and the request flags, clears the flags it acts on, and as
// its last act raises thread_ended. The GUI thread watches for that (a timer) and then calls
// speaking_thread_ended, which joins the thread. Whatever has to wait for the thread (a speak
// command after a stop, a voice reload) is kept until then, so the GUI thread never waits for
// an utterance to end. While it speaks, the thread publishes the bytes of the utterance being
// spoken (spoken_range); the GUI thread reads them on the same timer and shows them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/speech_engine.h"

class SoundOutput;

// Where a text to speak was taken from the editor: the position of its first byte, and the
// editor's count of edits at that moment (its positions hold while the count is unchanged).
// The thread only carries it.
struct TextOrigin {
    std::int32_t position = 0;
    std::uint32_t edit_count = 0;
};

// Bytes [start, end) of the editor's text, as it was when the text was taken.
struct SpokenRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool operator==(const SpokenRange&) const = default;
};

struct Speaking {
    // The text being spoken, Windows-1251. It is sized to the text, so a text of any length
    // is spoken whole; it changes only while no speaking thread exists.
    std::string shared_text;
    TextOrigin origin;  // of shared_text
    Flag speaking_busy{0};
    Flag stop_speaking{0};
    Flag skip_forward{0};
    Flag skip_back{0};
    // The utterance being spoken, its start and end in shared_text packed into one word, so
    // that a reader always sees a matching pair; nothing_spoken while no thread speaks.
    std::atomic<std::int64_t> spoken{nothing_spoken};
    static constexpr std::int64_t nothing_spoken = -1;

    // The GUI thread's own bookkeeping.
    std::thread thread;
    Flag thread_ended{0};  // raised by the speaking thread as its last act
    bool speak_pending = false;
    std::string pending_text;
    TextOrigin pending_origin;
    std::function<void()> pending_reload;
    bool cutting = false;  // stopped now: any playback of this thread is cut
};

// True while a speak command is ignored: while speaking, and while a speak waits for the
// stopped thread to end.
bool speak_is_ignored(const Speaking& state);
// The speak command with its text (Windows-1251) already taken. Ignored while speaking. After
// a stop, while the previous thread still finishes its utterance, the text is kept and spoken
// as soon as that thread has ended.
void speak_text(Speaking& state, SpeechEngine& engine, std::string text, TextOrigin origin = {});

// The stop command: no utterance starts after the one being played, which plays to its end.
void stop_command(Speaking& state);
// Stop now: the playback is cut through output (which may be null) and no utterance follows.
// The call returns once the thread has ended, which takes at most the render under way, or
// after stop_now_wait at the latest, when a device holds the thread up; until the thread ends,
// speaking_thread_ended goes on cutting any playback it begins. A reload that waited for the
// thread is left to speaking_thread_ended.
inline constexpr std::chrono::milliseconds stop_now_wait{250};
void stop_now_command(Speaking& state, SoundOutput* output);
// The forward and back commands: move ahead or back by utterance_length bytes at the next step.
void forward_command(Speaking& state);
void back_command(Speaking& state);

// The voice reload's guard: runs reload now when no speaking thread exists; otherwise stops the
// speech and runs reload once the thread has ended, so no render sees a half-loaded voice.
void reload_voice_when_silent(Speaking& state, std::function<void()> reload);

// Once thread_ended is raised: joins the ended thread, then runs what waited for it (a
// reload, then a pending speak). Does nothing while the thread still runs, or when none does.
void speaking_thread_ended(Speaking& state, SpeechEngine& engine);

// Closing the window: ends the speech at once (the current playback is cut short through
// output, which may be null) and waits for the thread. Nothing pending runs afterwards.
void end_speaking_at_once(Speaking& state, SoundOutput* output);

// The same, waiting for the thread no longer than longest; false when the thread still runs
// (held up in the sound device), and then it must be left to the process's end.
bool end_speaking_within(Speaking& state, SoundOutput* output, std::chrono::milliseconds longest);

// The utterance the speaking thread is speaking now, placed by the text's origin; nothing
// while none is.
std::optional<SpokenRange> spoken_range(const Speaking& state);

// True from the start of a speaking thread until speaking_thread_ended has joined it.
bool speaking_thread_exists(const Speaking& state);

/*
 * Runs speech on one background thread and lets the caller's thread steer it through flags in
 * Speaking. A speak command either starts the thread or, when a stopped thread has not been joined
 * yet, parks its text. The thread loops over utterances, publishing each one's byte range before
 * speaking it, and raises thread_ended when it is done. speaking_thread_ended must be called
 * repeatedly from outside: it joins the thread and then starts whatever was parked. A joinable
 * std::thread is what marks the speaking thread as existing, even after its loop has finished.
 */
#include "frontend/speaking_thread.h"

#include <chrono>
#include <string_view>
#include <system_error>
#include <utility>

#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"
#include "platform/sound_output.h"

namespace {

// Start goes in the high 32 bits and end in the low 32: bytes 5 to 12 give 0x00000005'0000000C.
// utterance must be a view into text itself, since the start is a pointer difference.
std::int64_t packed(std::string_view text, std::string_view utterance) {
    const auto start = static_cast<std::uint32_t>(utterance.data() - text.data());
    const auto end = static_cast<std::uint32_t>(start + utterance.size());
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(start) << 32 | end);
}

void run_speaking_thread(Speaking* state, SpeechEngine* engine) {
    UtteranceScan scan;
    scan.text = std::string_view(state->shared_text.c_str());  // up to its first NUL
    const SpeakingRequests requests{&state->stop_speaking, &state->skip_forward, &state->skip_back};
    std::string_view utterance;
    while (next_utterance(scan, engine->settings.utterance_length, requests, utterance)) {
        // Published before the blocking call below, so a reader sees the range while the utterance
        // is being spoken.
        state->spoken = packed(scan.text, utterance);
        speak_utterance(*engine, utterance, mark_after(scan));
    }
    state->spoken = Speaking::nothing_spoken;
    state->speaking_busy = 0;
    state->stop_speaking = 0;
    // Must stay last: once this is seen, the other side joins and may start a new thread that
    // reuses these same fields.
    state->thread_ended = 1;
}

void start_speaking_thread(Speaking& state, SpeechEngine& engine, std::string text,
                           TextOrigin origin) {
    // Text and flags are set before the thread is created; set afterwards, they could race with
    // its reads or wipe out its thread_ended.
    state.speaking_busy = 1;
    state.shared_text = std::move(text);
    state.origin = origin;
    state.stop_speaking = 0;
    state.thread_ended = 0;
    try {
        state.thread = std::thread(run_speaking_thread, &state, &engine);
    } catch (const std::system_error&) {
        // No thread to be had: nothing is spoken, and the next speak command tries again.
        state.speaking_busy = 0;
    }
}

// A playback may begin just after a stop, so stop until the thread has seen the request.
void cut_until_thread_ends(const Speaking& state, SoundOutput* output,
                           std::chrono::milliseconds longest) {
    const auto start = std::chrono::steady_clock::now();
    auto waited = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    };
    while (state.thread_ended == 0 && waited() < longest) {
        if (output != nullptr) {
            output->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

bool speak_is_ignored(const Speaking& state) {
    // After a stop, speaking_busy is 0 while the thread is still joinable, so a new speak gets
    // through and is parked by speak_text.
    return state.speak_pending || (state.thread.joinable() && state.speaking_busy != 0);
}

void speak_text(Speaking& state, SpeechEngine& engine, std::string text, TextOrigin origin) {
    if (speak_is_ignored(state)) {
        return;
    }
    if (state.thread.joinable()) {
        // Stopped, but still playing its last utterance: its stop request must stand.
        state.pending_text = std::move(text);
        state.pending_origin = origin;
        state.speak_pending = true;
        return;
    }
    start_speaking_thread(state, engine, std::move(text), origin);
}

void stop_command(Speaking& state) {
    state.stop_speaking = 1;
    // Cleared here, not only by the thread, so that a speak right after the stop is accepted. A
    // parked text is dropped, but a waiting reload stays.
    state.speaking_busy = 0;
    state.speak_pending = false;
    state.pending_text.clear();
}

void forward_command(Speaking& state) {
    state.skip_forward = 1;
}

void back_command(Speaking& state) {
    state.skip_back = 1;
}

void reload_voice_when_silent(Speaking& state, std::function<void()> reload) {
    if (!state.thread.joinable()) {
        reload();
        return;
    }
    stop_command(state);
    // A second reload replaces one still waiting. A speak given after this is parked and runs
    // after the reload.
    state.pending_reload = std::move(reload);
}

void speaking_thread_ended(Speaking& state, SpeechEngine& engine) {
    if (!state.thread.joinable()) {
        return;
    }
    if (state.thread_ended == 0) {
        if (state.cutting && engine.sound_output != nullptr) {
            engine.sound_output->stop();
        }
        return;
    }
    state.thread.join();
    state.cutting = false;
    // The reload comes before the parked speak, so that speech starts with the reloaded voice and
    // no thread runs during the reload.
    if (state.pending_reload) {
        std::exchange(state.pending_reload, nullptr)();
    }
    if (state.speak_pending) {
        state.speak_pending = false;
        start_speaking_thread(state, engine, std::exchange(state.pending_text, {}),
                              state.pending_origin);
    }
}

void stop_now_command(Speaking& state, SoundOutput* output) {
    stop_command(state);
    if (state.thread.joinable()) {
        // Stays set if the wait below times out, which makes speaking_thread_ended go on cutting
        // at each call.
        state.cutting = true;
        cut_until_thread_ends(state, output, stop_now_wait);
    }
}

void end_speaking_at_once(Speaking& state, SoundOutput* output) {
    // No elapsed time reaches this maximum, so the wait ends only with the thread.
    end_speaking_within(state, output, std::chrono::milliseconds::max());
}

bool end_speaking_within(Speaking& state, SoundOutput* output, std::chrono::milliseconds longest) {
    // Dropped along with the parked text, so nothing is left to run after the join.
    state.pending_reload = nullptr;
    stop_command(state);
    if (state.thread.joinable()) {
        cut_until_thread_ends(state, output, longest);
        if (state.thread_ended == 0) {
            // The thread stays joinable here, and destroying a joinable std::thread terminates the
            // process, so state must not be destroyed after this result.
            return false;
        }
        state.thread.join();
    }
    return true;
}

std::optional<SpokenRange> spoken_range(const Speaking& state) {
    // Read once, so the test and both halves come from the same utterance.
    const std::int64_t spoken = state.spoken;
    if (spoken == Speaking::nothing_spoken) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::uint64_t>(spoken);
    const auto start = static_cast<std::int32_t>(bits >> 32);
    const auto end = static_cast<std::int32_t>(bits & 0xFFFF'FFFFu);
    // With the text taken at position 100, packed bytes 5 to 12 become 105 to 112.
    return SpokenRange{state.origin.position + start, state.origin.position + end};
}

bool speaking_thread_exists(const Speaking& state) {
    return state.thread.joinable();
}

#include "frontend/speech_to_wav.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"
#include "platform/sound_output.h"

namespace {

// The utterances, handed out in order to the engines that render them, and the turn of the
// one whose utterance is written next.
struct SpeechQueue {
    SpeechQueue(const UtteranceSource& next, const SampleSink& sink) : source(next), write(sink) {}

    // The source may wait for its input, so it has a lock of its own: meanwhile the engines
    // go on writing what they have rendered.
    std::mutex source_mutex;
    const UtteranceSource& source;
    std::int64_t handed_out = 0;  // under source_mutex

    std::mutex mutex;
    std::condition_variable turn_passed;
    std::int64_t written = 0;  // utterances written so far: the turn of utterance `written`
    bool failed = false;
    const SampleSink& write;
    WavHeader format = {};
};

// One engine's sound output: each played image's samples from index 44 on go to the stream
// once the utterances before this one have been written.
class OrderedWavOutput : public SoundOutput {
public:
    explicit OrderedWavOutput(SpeechQueue& queue) : queue_(queue) {}

    void play(const std::uint8_t* wav_image, std::size_t bytes) override {
        constexpr std::size_t skipped = 88;  // the header and samples 22 to 43
        if (!wait_for_turn() || wav_image == nullptr || bytes <= skipped) {
            return;
        }
        // The turn is ours alone until it is passed on, so the stream is written unlocked.
        WavHeader format;
        std::memcpy(format.bytes, wav_image, wav_header_size);
        const auto* samples = reinterpret_cast<const std::int16_t*>(wav_image + skipped);
        if (!queue_.write(samples, (bytes - skipped) / 2, format)) {
            std::lock_guard lock(queue_.mutex);
            queue_.failed = true;
            queue_.turn_passed.notify_all();
        }
    }
    void stop() override {}

    // True when the utterances before ours are written; false when writing has failed.
    bool wait_for_turn() {
        std::unique_lock lock(queue_.mutex);
        queue_.turn_passed.wait(lock, [&] { return queue_.failed || queue_.written == index; });
        return !queue_.failed;
    }

    std::int64_t index = 0;

private:
    SpeechQueue& queue_;
};

bool writing_failed(SpeechQueue& queue) {
    std::lock_guard lock(queue.mutex);
    return queue.failed;
}

bool take_utterance(SpeechQueue& queue, std::string& utterance, char& following_mark,
                    std::int64_t& index) {
    std::lock_guard lock(queue.source_mutex);
    if (writing_failed(queue) || !queue.source(utterance, following_mark)) {
        return false;
    }
    index = queue.handed_out++;
    return true;
}

void pass_turn(SpeechQueue& queue, const SpeechEngine& engine) {
    std::lock_guard lock(queue.mutex);
    queue.format = engine.wav_header;
    ++queue.written;
    queue.turn_passed.notify_all();
}

// Renders utterances until none is left; after_take runs with each one's index and text.
template <class AfterTake>
void render_utterances(SpeechEngine& engine, SpeechQueue& queue, AfterTake after_take) {
    OrderedWavOutput output(queue);
    SoundOutput* const saved_output = engine.sound_output;
    const std::int32_t saved_write_wav = engine.settings.write_wav;
    const std::int32_t saved_play = engine.settings.play;
    engine.sound_output = &output;
    engine.settings.write_wav = 0;
    engine.settings.play = 1;
    std::string utterance;
    char following_mark = '\0';
    while (take_utterance(queue, utterance, following_mark, output.index)) {
        after_take(output.index, utterance);
        speak_utterance(engine, utterance, following_mark);
        if (output.wait_for_turn()) {
            pass_turn(queue, engine);
        }
    }
    engine.sound_output = saved_output;
    engine.settings.write_wav = saved_write_wav;
    engine.settings.play = saved_play;
}

// The helper engines of one writing. Each copies the first engine's voice on its own thread
// while the first engine renders (share_voice_tables), with the header and the reports that
// engine had before it began, and starts rendering as soon as it is ready.
struct Helpers {
    WavHeader header = {};
    SoundReports reports;
    std::vector<std::jthread> threads;
};

// A helper's whole life; buffers it cannot have leave its utterances to the others.
void run_helper(const SpeechEngine& engine, const Helpers& helpers, SpeechQueue& queue) {
    const auto helper = std::make_unique<SpeechEngine>(nullptr, engine.voice_folder);
    share_voice_tables(engine, *helper);
    helper->wav_header = helpers.header;
    helper->reports = helpers.reports;
    allocate_buffers(*helper);
    if (helper->buffers.samples) {
        render_utterances(*helper, queue, [](std::int64_t, const std::string&) {});
    }
}

// As many helpers as can be started, up to count; a thread that cannot be started leaves its
// share to the others.
void start_helpers(Helpers& helpers, const SpeechEngine& engine, SpeechQueue& queue, int count) {
    helpers.header = engine.wav_header;
    helpers.reports = engine.reports;
    for (int k = 0; k < count; ++k) {
        try {
            helpers.threads.emplace_back([&engine, &helpers, &queue] {
                run_helper(engine, helpers, queue);
            });
        } catch (const std::system_error&) {
            return;
        }
    }
}

}  // namespace

std::unique_ptr<SpeechEngine> engine_like(const SpeechEngine& engine) {
    auto copy = std::make_unique<SpeechEngine>(nullptr, engine.voice_folder);
    share_voice(engine, *copy);
    return copy;
}

bool write_speech_samples(SpeechEngine& engine, const UtteranceSource& source,
                          const SampleSink& sink, WavHeader& format, int workers) {
    SpeechQueue queue(source, sink);
    queue.format = engine.wav_header;
    {
        Helpers helpers;
        // Utterances are cut once they pass the utterance length, so a long first one is
        // followed by more: the helpers start before it renders. A short one is most likely
        // all there is (a sentence said), which would wait at its end for helpers set up for
        // nothing; after it they start once a second utterance is there.
        const auto long_utterance = static_cast<std::size_t>(engine.settings.utterance_length) / 2;
        render_utterances(engine, queue, [&](std::int64_t index, const std::string& utterance) {
            if (workers < 2 || index > 1) {
                return;
            }
            if (index == 0 ? utterance.size() >= long_utterance : helpers.threads.empty()) {
                start_helpers(helpers, engine, queue, workers - 1);
            }
        });
    }
    format = queue.format;
    return !queue.failed;
}

bool write_speech_wav(SpeechEngine& engine, const UtteranceSource& source, WavStream& out,
                      WavHeader& format, int workers) {
    const SampleSink sink = [&out](const std::int16_t* samples, std::size_t count,
                                   const WavHeader& render_format) {
        update_wav_format(out, render_format);  // a stream's header: the first render's format
        return append_wav_samples(out, samples, count);
    };
    return write_speech_samples(engine, source, sink, format, workers);
}

bool write_speech_file(SpeechEngine& engine, const UtteranceSource& source, SpeechFile& out,
                       WavHeader& format, int workers) {
    const SampleSink sink = [&out](const std::int16_t* samples, std::size_t count,
                                   const WavHeader& render_format) {
        return append_speech_samples(out, samples, count, render_format);
    };
    return write_speech_samples(engine, source, sink, format, workers);
}

bool write_speech_wav(SpeechEngine& engine, std::string_view text, WavStream& out,
                      WavHeader& format, int workers) {
    UtteranceScan scan{text};
    const UtteranceSource source = [&](std::string& utterance, char& following_mark) {
        std::string_view next;
        if (!next_utterance(scan, engine.settings.utterance_length, {}, next)) {
            return false;
        }
        utterance.assign(next);
        following_mark = mark_after(scan);
        return true;
    };
    return write_speech_wav(engine, source, out, format, workers);
}

bool speech_to_wav(SpeechEngine& engine, std::string_view text, const std::string& path,
                   WavStream& out, int workers) {
    WavHeader format = {};
    return open_wav_stream(out, path, engine.wav_header) &&
           write_speech_wav(engine, text, out, format, workers) && finish_wav_stream(out, format);
}

#include "app/sd_kivo/module_speaker.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "app/sd_kivo/module_audio.h"
#include "app/sd_kivo/protocol_output.h"
#include "app/sd_kivo/speech_text.h"
#include "app/sd_kivo/ssml_text.h"
#include "app/sd_kivo/voice_shelf.h"
#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"

namespace {

// speech-dispatcher's own marks, where a paused message can be resumed.
bool is_resume_mark(const std::string& mark) {
    return mark.rfind("__spd_", 0) == 0;
}

// What a message speaks, piece by piece; a character is spelled, a key named.
std::vector<MessagePiece> message_pieces(const Message& message, MessageSettings& settings) {
    switch (message.kind) {
        case MessageKind::character:
            settings.spelling = message.body != " ";
            return {{settings.spelling ? message.body : "интервал", {}}};
        case MessageKind::key:
            settings.spelling = false;
            return {{key_text(message.body), {}}};
        default:
            return read_ssml(message.body);
    }
}

}  // namespace

ModuleSpeaker::ModuleSpeaker(ProtocolOutput& output, ModuleAudio& audio, VoiceShelf& voices)
    : output_(output), audio_(audio), voices_(voices), thread_([this] { run(); }) {}

ModuleSpeaker::~ModuleSpeaker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
    }
    stop();
    wake_.notify_all();
    thread_.join();
}

bool ModuleSpeaker::speak(Message message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_) {
            return false;
        }
        busy_ = true;
        stop_ = 0;
        pause_ = 0;
        pending_ = std::move(message);
    }
    wake_.notify_all();
    return true;
}

void ModuleSpeaker::stop() {
    if (!busy()) {
        return;
    }
    stop_ = 1;
    audio_.stop();
}

void ModuleSpeaker::pause() {
    if (busy()) {
        pause_ = 1;
    }
}

void ModuleSpeaker::stop_and_wait() {
    stop();
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; });
}

bool ModuleSpeaker::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

void ModuleSpeaker::run() {
    for (;;) {
        Message message;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quitting_ || pending_.has_value(); });
            if (quitting_) {
                return;
            }
            message = std::move(*pending_);
            pending_.reset();
        }
        begun_ = false;
        const Outcome outcome = speak_message(message);
        begin_once();  // every END, STOP and PAUSE follows a BEGIN
        {
            // Idle before the last event: the server sends the next message only after it.
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
        output_.send(outcome == Outcome::end    ? "702 END\n"
                     : outcome == Outcome::stop ? "703 STOP\n"
                                                : "704 PAUSE\n");
    }
}

void ModuleSpeaker::begin_once() {
    if (!begun_) {
        begun_ = true;
        output_.send("701 BEGIN\n");
    }
}

void ModuleSpeaker::report_mark(const std::string& mark) {
    begin_once();
    output_.send("700-" + mark + "\n700 INDEX MARK\n");
}

// Speaks the message's whole text utterance by utterance, as kivo-say cuts it, so that index
// marks change nothing of the sound. A mark is reported once the speech before it is out:
// before the first utterance whose words begin at or after it (an utterance may start with
// the mark that ends the sentence before it), or at the end.
ModuleSpeaker::Outcome ModuleSpeaker::speak_pieces(SpeechEngine& engine,
                                                   const std::vector<MessagePiece>& pieces,
                                                   const MessageSettings& settings) {
    std::string text;
    std::vector<std::pair<std::size_t, const std::string*>> marks;  // text offset, name
    for (const MessagePiece& piece : pieces) {
        if (piece.text.find_first_not_of(" \t\r\n") != std::string::npos) {
            text += front_end_text(
                expand_for_speech(piece.text, settings.punctuation, settings.spelling));
        }
        if (!piece.mark.empty()) {
            marks.emplace_back(text.size(), &piece.mark);
        }
    }
    std::size_t next_mark = 0;
    // Reports the marks up to offset; true when the message pauses at one of them.
    auto reach = [&](std::size_t offset) {
        for (; next_mark < marks.size() && marks[next_mark].first <= offset; ++next_mark) {
            report_mark(*marks[next_mark].second);
            if (pause_ != 0 && is_resume_mark(*marks[next_mark].second)) {
                ++next_mark;
                return true;
            }
        }
        return false;
    };
    UtteranceScan scan{text};
    std::string_view utterance;
    SpeakingRequests requests;
    requests.stop_speaking = &stop_;
    const bool silent = text.find_first_not_of(" \t\r\n") == std::string::npos;
    while (!silent && next_utterance(scan, engine.settings.utterance_length, requests, utterance)) {
        const std::size_t start = static_cast<std::size_t>(utterance.data() - text.data());
        const std::size_t words = utterance.find_first_not_of(" \t\r\n!),.;?");
        if (reach(start + (words == std::string_view::npos ? utterance.size() : words))) {
            return Outcome::pause;
        }
        speak_utterance(engine, utterance, mark_after(scan));
        if (stop_ != 0) {
            return Outcome::stop;  // no mark after a stop
        }
    }
    if (stop_ != 0) {
        return Outcome::stop;
    }
    return reach(text.size()) ? Outcome::pause : Outcome::end;
}

ModuleSpeaker::Outcome ModuleSpeaker::speak_message(const Message& message) {
    std::string error;
    SpeechEngine& engine = voices_.choose(message.settings.synthesis_voice, error);
    if (!error.empty()) {
        std::fprintf(stderr, "sd_kivo: %s\n", error.c_str());
    }
    apply_to_engine(engine, voices_.base(), message.settings);
    audio_.start_message(volume_gain(message.settings.volume), [this] { begin_once(); });
    if (stop_ != 0) {
        return Outcome::stop;
    }

    if (message.kind == MessageKind::sound_icon) {
        begin_once();
        output_.send("706-" + reply_text(message.body) + "\n706 ICON\n");
        return Outcome::end;
    }
    MessageSettings settings = message.settings;
    const std::vector<MessagePiece> pieces = message_pieces(message, settings);
    return speak_pieces(engine, pieces, settings);
}

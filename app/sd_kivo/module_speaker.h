#pragma once
// The speaking thread of the module: speaks one message at a time, utterance by utterance,
// and reports its events (BEGIN, index marks, END, STOP, PAUSE) in the order the sound
// reaches its listener.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sd_kivo/message_settings.h"
#include "app/sd_kivo/ssml_text.h"
#include "engine/speech_engine.h"

class ModuleAudio;
class ProtocolOutput;
class VoiceShelf;

enum class MessageKind { text, character, key, sound_icon };

struct Message {
    MessageKind kind = MessageKind::text;
    std::string body;  // UTF-8; SSML for text
    MessageSettings settings;
};

class ModuleSpeaker {
public:
    ModuleSpeaker(ProtocolOutput& output, ModuleAudio& audio, VoiceShelf& voices);
    ~ModuleSpeaker();  // stops any speech and ends the thread
    ModuleSpeaker(const ModuleSpeaker&) = delete;
    ModuleSpeaker& operator=(const ModuleSpeaker&) = delete;

    // Starts speaking message; false while another message is still being spoken.
    bool speak(Message message);
    // Ends the message now; nothing more of it is heard. Does nothing when idle.
    void stop();
    // Ends the message at its next "__spd_" index mark.
    void pause();
    // Stops, then returns once the speaking thread is idle.
    void stop_and_wait();
    bool busy() const;

private:
    enum class Outcome { end, stop, pause };

    void run();
    Outcome speak_message(const Message& message);
    Outcome speak_pieces(SpeechEngine& engine, const std::vector<MessagePiece>& pieces,
                         const MessageSettings& settings);
    void begin_once();
    void report_mark(const std::string& mark);

    ProtocolOutput& output_;
    ModuleAudio& audio_;
    VoiceShelf& voices_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Message> pending_;
    bool busy_ = false;
    bool quitting_ = false;
    Flag stop_{0};
    Flag pause_{0};
    bool begun_ = false;  // speaking thread only
    std::thread thread_;
};

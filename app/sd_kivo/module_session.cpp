/*
 * Answers the server's commands one line at a time on the calling thread, while a ModuleSpeaker
 * speaks on its own thread and sends its events through the same ProtocolOutput. Commands with a
 * block first reply that they are receiving, then read up to the "." line, then send the result.
 * Until INIT has loaded the default voice, just INIT and QUIT are accepted. SET changes settings
 * that last for the session, and each message takes a copy of them when it is handed over.
 */
#include "app/sd_kivo/module_session.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sd_kivo/line_reader.h"
#include "app/sd_kivo/message_settings.h"
#include "app/sd_kivo/module_audio.h"
#include "app/sd_kivo/module_speaker.h"
#include "app/sd_kivo/protocol_output.h"
#include "app/sd_kivo/voice_shelf.h"

namespace {

constexpr std::size_t max_message_bytes = 8 << 20;

constexpr const char* bad_syntax = "302 ERROR BAD SYNTAX\n";
constexpr const char* bad_value = "303 ERROR INVALID PARAMETER OR VALUE\n";
constexpr const char* cant_speak = "301 ERROR CANT SPEAK\n";

struct Parameter {
    std::string name;
    std::string value;
};

// Hands each line of a block to on_line, up to the block's "." line. False at the end of
// the input.
template <class OnLine>
bool read_until_dot(LineReader& in, OnLine on_line) {
    for (;;) {
        std::optional<std::string> line = in.next();
        if (!line) {
            return false;
        }
        // A message line that is really a single dot arrives as ".." and so does not end the
        // block; read_message takes the extra dot off.
        if (*line == ".") {
            return true;
        }
        on_line(*line);
    }
}

// The "name=value" lines of a block. False at the end of the input; malformed is raised for
// a line without '=' or without a name.
bool read_block(LineReader& in, std::vector<Parameter>& parameters, bool& malformed) {
    malformed = false;
    return read_until_dot(in, [&](const std::string& line) {
        const std::size_t equals = line.find('=');
        // The first '=' splits the line, so a=b=c is name a with value b=c, and an empty value is
        // allowed. After a bad line reading still goes on to the ".", or the rest of the block
        // would be taken for commands.
        if (equals == std::string::npos || equals == 0) {
            malformed = true;
        } else {
            parameters.push_back({line.substr(0, equals), line.substr(equals + 1)});
        }
    });
}

// A message's lines, with the server's extra leading dot removed. False at the end of the
// input.
bool read_message(LineReader& in, std::string& text, int& lines, bool& too_long) {
    too_long = false;
    lines = 0;
    return read_until_dot(in, [&](const std::string& line) {
        std::string_view content = line;
        if (!content.empty() && content[0] == '.') {
            content.remove_prefix(1);
        }
        // The break goes between lines and not after the last: a one-line message has none, and
        // lines "a" and "b" give "a\nb".
        if (lines > 0) {
            text += '\n';
        }
        ++lines;
        // An oversized message is still read to its end, to stay in step with the server; speak()
        // then refuses it.
        if (text.size() + content.size() > max_message_bytes || in.last_was_cut()) {
            too_long = true;
        } else {
            text.append(content);
        }
    });
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string::npos) {
            break;
        }
        // For the last word end is npos, and the very large count makes substr take the rest of
        // the line.
        const std::size_t end = line.find_first_of(" \t\r", start);
        words.push_back(line.substr(start, end - start));
        at = end == std::string::npos ? line.size() : end;
    }
    return words;
}

bool same_language(std::string_view wanted, std::string_view language) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    };
    const std::string want = lower(wanted);
    const std::string have = lower(language);
    // Either side may carry a region: "bg-BG" matches "bg" and the reverse. The added "-" keeps a
    // bare prefix such as "b" from matching "bg".
    return want == have || want.rfind(have + "-", 0) == 0 || have.rfind(want + "-", 0) == 0;
}

class Session {
public:
    Session(int in_fd, int out_fd, const ModuleConfig& config)
        : in_(in_fd), out_(out_fd), config_(config), audio_(out_),
          voices_(config.voices, audio_), speaker_(out_, audio_, voices_) {}

    int run();

private:
    bool initialize();
    void audio();
    void set();
    void speak(MessageKind kind);
    void list_voices(const std::vector<std::string>& words);
    void loglevel();
    void debug(const std::vector<std::string>& words);

    // The order of the members matters: audio_ is built on out_, voices_ on audio_ and speaker_ on
    // all three. Destruction runs in reverse, so the speaking thread has ended before the objects
    // it uses go away.
    LineReader in_;
    ProtocolOutput out_;
    const ModuleConfig& config_;
    ModuleAudio audio_;
    VoiceShelf voices_;
    ModuleSpeaker speaker_;
    MessageSettings settings_;
    bool initialized_ = false;
    bool audio_set_ = false;
};

bool Session::initialize() {
    std::string error;
    if (!voices_.load_default(error)) {
        std::fprintf(stderr, "sd_kivo: %s\n", error.c_str());
        out_.send("399-" + error + "\n399 ERR CANT INIT MODULE\n");
        return false;
    }
    initialized_ = true;
    out_.send("299-KIVO: Bulgarian voice \"" + voices_.voices()[0].name + "\" ready\n" +
              "299 OK LOADED SUCCESSFULLY\n");
    return true;
}

void Session::audio() {
    out_.send("207 OK RECEIVING AUDIO SETTINGS\n");
    std::vector<Parameter> parameters;
    bool malformed = false;
    // The input ended inside the block, so no closing reply is sent.
    if (!read_block(in_, parameters, malformed)) {
        return;
    }
    if (malformed) {
        out_.send(bad_syntax);
        return;
    }
    std::string method;
    std::string alsa_device;
    for (const Parameter& p : parameters) {
        if (p.name == "audio_output_method") {
            method = p.value;
        } else if (p.name == "audio_alsa_device" && p.value != "NULL") {
            alsa_device = p.value;
        }
    }
    if (method.empty()) {
        out_.send(bad_value);
        return;
    }
    // Once a sink has been accepted, later AUDIO blocks are checked for form and a method but
    // change nothing.
    if (audio_set_) {
        out_.send("203 OK AUDIO INITIALIZED\n");  // the sound goes on where it went
        return;
    }
    if (method == "server") {
        // audio_set_ stays false after this refusal, so a following AUDIO block can still choose
        // the sink.
        if (config_.audio != AudioChoice::server) {
            out_.send(bad_value);  // the server then offers its own device settings
            return;
        }
    } else {
        // The server's device is taken just when it offers ALSA with a device and the
        // configuration still says "default". Offered "hw:1", a configured "default" gives hw:1
        // and a configured "hw:0" stays hw:0. Another method, such as "pulse", also plays on ALSA,
        // on the configured device.
        const bool server_names_alsa = method.rfind("alsa", 0) == 0 && !alsa_device.empty();
        audio_.use_alsa(server_names_alsa && config_.alsa_device == "default" ? alsa_device
                                                                              : config_.alsa_device);
    }
    audio_set_ = true;
    out_.send("203 OK AUDIO INITIALIZED\n");
}

void Session::set() {
    out_.send("203 OK RECEIVING SETTINGS\n");
    std::vector<Parameter> parameters;
    bool malformed = false;
    if (!read_block(in_, parameters, malformed)) {
        return;
    }
    bool invalid = false;
    for (const Parameter& p : parameters) {
        // The call stands left of the || so that it runs for each parameter; with invalid first,
        // one bad value would skip the rest.
        invalid = apply_setting(settings_, p.name, p.value) == SettingResult::invalid || invalid;
    }
    // An error reply does not undo the block: its valid lines are already in settings_. A
    // malformed line outranks an invalid value in the reply.
    out_.send(malformed ? bad_syntax : invalid ? bad_value : "203 OK SETTINGS RECEIVED\n");
}

void Session::speak(MessageKind kind) {
    out_.send("202 OK RECEIVING MESSAGE\n");
    Message message;
    int lines = 0;
    bool too_long = false;
    if (!read_message(in_, message.body, lines, too_long)) {
        return;
    }
    // Tested before the empty body, so a CHAR block of two empty lines gets 305 and not 301.
    if (kind != MessageKind::text && lines > 1) {
        out_.send("305 DATA MORE THAN ONE LINE\n");
        return;
    }
    if (message.body.empty() || too_long) {
        out_.send(cant_speak);
        return;
    }
    // As a character, the single blank is spoken by its name and not spelled; see message_pieces.
    if (kind == MessageKind::key && message.body == "space") {
        message.body = " ";
        kind = MessageKind::character;
    }
    message.kind = kind;
    // A copy, so a SET that arrives during the speech affects later messages and not this one.
    message.settings = settings_;
    // The reply goes out before the speaking thread can send any event of the message.
    if (speaker_.busy()) {
        out_.send(cant_speak);
        return;
    }
    out_.send("200 OK SPEAKING\n");
    // The result can be ignored: messages are started on this thread alone, so the speaker found
    // idle above is still idle.
    speaker_.speak(std::move(message));
}

void Session::list_voices(const std::vector<std::string>& words) {
    const std::string language = words.size() > 2 ? words[2] : std::string();
    const std::string variant = words.size() > 3 ? words[3] : std::string();
    std::string reply;
    for (const ModuleVoice& voice : voices_.voices()) {
        // The voices share one language, so the filter keeps all or none: "LIST VOICES bg-BG"
        // names each voice, "LIST VOICES en" gets 304. A variant other than "none" also empties
        // the list.
        if (!language.empty() && !same_language(language, default_voice_language)) {
            continue;
        }
        if (!variant.empty() && variant != "none") {
            continue;
        }
        reply += "200-" + voice.name + "\t" + default_voice_language + "\tnone\n";
    }
    out_.send(reply.empty() ? std::string("304 CANT LIST VOICES\n")
                            : reply + "200 OK VOICE LIST SENT\n");
}

void Session::loglevel() {
    out_.send("207 OK RECEIVING LOGLEVEL SETTINGS\n");
    std::vector<Parameter> parameters;
    bool malformed = false;
    // The values are not used, but the block has to be read so that its lines are not answered as
    // commands.
    if (read_block(in_, parameters, malformed)) {
        out_.send(malformed ? bad_syntax : "203 OK LOGLEVEL SET\n");
    }
}

void Session::debug(const std::vector<std::string>& words) {
    if (words.size() == 2 && words[1] == "OFF") {
        out_.send("200 OK DEBUGGING OFF\n");
    } else if (words.size() == 3 && words[1] == "ON") {
        out_.send("200 OK DEBUGGING ON\n");  // the log stays on standard error
    } else {
        out_.send(bad_syntax);
    }
}

int Session::run() {
    while (std::optional<std::string> line = in_.next()) {
        const std::vector<std::string> words = words_of(*line);
        const std::string command = words.empty() ? std::string() : words[0];
        const bool single = words.size() == 1;
        // Tested before initialized_, so the server can also quit before INIT or after it was
        // never sent.
        if (*line == "QUIT") {
            speaker_.stop_and_wait();
            out_.send("210 OK QUIT\n");
            return 0;
        }
        if (!initialized_) {
            if (*line != "INIT") {
                out_.send("300 ERR UNKNOWN COMMAND\n");
            } else if (!initialize()) {
                return 1;
            }
            continue;
        }
        // Commands without arguments are compared with the whole line, so trailing white space
        // makes them unknown; LIST and DEBUG go by words. STOP and PAUSE get no reply here: the
        // speaking thread reports the outcome as an event, and an idle speaker sends nothing.
        if (*line == "STOP") {
            speaker_.stop();
        } else if (*line == "PAUSE") {
            speaker_.pause();
        } else if (*line == "SPEAK") {
            speak(MessageKind::text);
        } else if (*line == "CHAR") {
            speak(MessageKind::character);
        } else if (*line == "KEY") {
            speak(MessageKind::key);
        } else if (*line == "SOUND_ICON") {
            speak(MessageKind::sound_icon);
        } else if (*line == "SET") {
            set();
        } else if (*line == "AUDIO") {
            speaker_.stop_and_wait();  // the sound's way does not change under a message
            audio();
        } else if (*line == "LOGLEVEL") {
            loglevel();
        } else if (words.size() >= 2 && command == "LIST" && words[1] == "VOICES") {
            list_voices(words);
        } else if (command == "DEBUG") {
            debug(words);
        } else if (*line == "INIT" && single) {
            // A repeated INIT is confirmed without loading the voice again.
            out_.send("299 OK LOADED SUCCESSFULLY\n");
        } else {
            out_.send("300 ERR UNKNOWN COMMAND\n");
        }
        if (out_.broken()) {
            break;
        }
    }
    // Reached at the end of the input or when the output is broken; both count as a normal end
    // with status 0.
    speaker_.stop_and_wait();
    return 0;
}

}  // namespace

int run_module_session(int in_fd, int out_fd, const ModuleConfig& config) {
    Session session(in_fd, out_fd, config);
    return session.run();
}

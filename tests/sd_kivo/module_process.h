#pragma once
// sd_kivo run as the server runs it: a child process whose standard input and output are
// pipes, with the conversation read back message by message.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ModuleProcess {
public:
    // Starts program with the configuration path (none when empty) and the extra
    // environment assignments ("NAME=value").
    ModuleProcess(const std::string& program, const std::string& config_path,
                  const std::vector<std::string>& environment = {});
    ~ModuleProcess();  // closes the input and waits; kills a module that does not end
    ModuleProcess(const ModuleProcess&) = delete;
    ModuleProcess& operator=(const ModuleProcess&) = delete;

    void send(std::string_view text);
    void close_input();

    // The next whole message: lines up to one whose fourth character is a space. Nothing
    // when none is complete within timeout or the module has closed its output.
    std::optional<std::string> next_message(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The next message that is not an event; the events before it are kept in events().
    std::optional<std::string> reply(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Messages up to and including the message's last event (702 END, 703 STOP, 704 PAUSE).
    std::vector<std::string> until_message_ends(
        std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::vector<std::string>& events() { return events_; }

    // The exit status once the module has ended; -1 when it is still running after timeout.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t pid_ = -1;
    int to_module_ = -1;
    int from_module_ = -1;
    std::string buffer_;
    std::vector<std::string> events_;
    int status_ = -1;
};

// The samples of a 705 AUDIO message, unescaped; empty for any other message.
std::vector<std::int16_t> audio_samples(const std::string& message);

// All samples of the audio messages among messages, in order.
std::vector<std::int16_t> all_audio(const std::vector<std::string>& messages);

// The status line of a message (its last line, without '\n').
std::string last_line(const std::string& message);

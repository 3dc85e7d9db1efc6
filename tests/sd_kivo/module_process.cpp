/*
 * Runs a program as a child process with its standard input and output on pipes, and talks to it
 * in messages of lines. Output collects in one buffer, from which next_message cuts whole
 * messages. reply and until_message_ends build on it and share a list of events, so an event that
 * comes before a reply is kept for later. The functions at the end take the audio and the last
 * line out of received messages.
 */
#include "module_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

using Clock = std::chrono::steady_clock;

ModuleProcess::ModuleProcess(const std::string& program, const std::string& config_path,
                             const std::vector<std::string>& environment) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // The pipe ends become standard input and output, and the four original descriptors are
        // closed. If the child kept the writing end of its own input, it would never see that
        // input end.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        for (const std::string& assignment : environment) {
            // putenv keeps the pointer instead of copying the text. That works here because the
            // strings stay alive in the child until exec replaces its memory.
            putenv(const_cast<char*>(assignment.c_str()));
        }
        if (config_path.empty()) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        } else {
            execl(program.c_str(), program.c_str(), config_path.c_str(),
                  static_cast<char*>(nullptr));
        }
        // Reached only when exec fails. _exit skips the exit handlers and stream buffers that the
        // child inherited from the test process.
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_module_ = in_pipe[1];
    from_module_ = out_pipe[0];
    // Writing to a child that has ended then fails in send() instead of killing the test process.
    // It is set after the fork because an ignored signal stays ignored through exec.
    signal(SIGPIPE, SIG_IGN);
}

ModuleProcess::~ModuleProcess() {
    // The end of its input gives the child a chance to finish by itself; it is killed only if it
    // outlasts the wait, and then reaped.
    close_input();
    if (wait_exit() == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (from_module_ >= 0) {
        close(from_module_);
    }
}

void ModuleProcess::send(std::string_view text) {
    while (!text.empty() && to_module_ >= 0) {
        const ssize_t written = write(to_module_, text.data(), text.size());
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ModuleProcess::close_input() {
    if (to_module_ >= 0) {
        close(to_module_);
        to_module_ = -1;
    }
}

std::optional<std::string> ModuleProcess::next_message(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A message ends with the first line whose fourth character is a space.
        std::size_t line_start = 0;
        // Whole messages in the buffer are returned before the deadline is looked at. With
        // "702-1\n702 END\n" the first line has '-' in fourth place, so the search goes on and
        // both lines leave as one message. A line under four characters also ends a message, which
        // keeps the index in range.
        for (;;) {
            const std::size_t end = buffer_.find('\n', line_start);
            if (end == std::string::npos) {
                break;
            }
            const std::size_t length = end - line_start;
            if (length < 4 || buffer_[line_start + 3] == ' ') {
                std::string message = buffer_.substr(0, end + 1);
                buffer_.erase(0, end + 1);
                return message;
            }
            line_start = end + 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || from_module_ < 0) {
            return std::nullopt;
        }
        pollfd fd{from_module_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[65536];
        const ssize_t got = read(from_module_, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> ModuleProcess::reply(std::chrono::milliseconds timeout) {
    for (;;) {
        std::optional<std::string> message = next_message(timeout);
        // Messages starting with 7 are events and are set aside. Each message waited for gets the
        // full timeout again.
        if (!message || (*message)[0] != '7') {
            return message;
        }
        events_.push_back(*message);
    }
}

std::vector<std::string> ModuleProcess::until_message_ends(std::chrono::milliseconds timeout) {
    std::vector<std::string> messages;
    // Takes the events reply() set aside and leaves that list empty, so an end event that came
    // early is still found. On a timeout the caller gets what has arrived.
    std::swap(messages, events_);
    auto ended = [&] {
        if (messages.empty()) {
            return false;
        }
        const std::string& last = messages.back();
        return last.rfind("702 ", 0) == 0 || last.rfind("703 ", 0) == 0 ||
               last.rfind("704 ", 0) == 0;
    };
    while (!ended()) {
        std::optional<std::string> message = next_message(timeout);
        if (!message) {
            break;
        }
        messages.push_back(*message);
    }
    return messages;
}

int ModuleProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return status_;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Once reaped, the process id is forgotten, so later calls return the stored status
            // and the destructor cannot signal a reused id. Death by signal 9 gives 137.
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (Clock::now() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::int16_t> audio_samples(const std::string& message) {
    // The zero byte is added separately because a literal would end at it.
    const std::string marker = std::string("705-AUDIO") + '\0';
    const std::size_t at = message.find(marker);
    if (message.rfind("705-", 0) != 0 || at == std::string::npos) {
        return {};
    }
    std::string bytes;
    for (std::size_t i = at + marker.size(); i < message.size() && message[i] != '\n'; ++i) {
        // 0x7D marks an escaped byte whose real value is the next one XOR 0x20: 0x7D 0x2A gives
        // 0x0A. A plain newline therefore ends the data.
        if (message[i] == 0x7D && i + 1 < message.size()) {
            bytes += static_cast<char>(message[++i] ^ 0x20);
        } else {
            bytes += message[i];
        }
    }
    // An odd last byte is dropped.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<std::int16_t> all_audio(const std::vector<std::string>& messages) {
    std::vector<std::int16_t> samples;
    for (const std::string& message : messages) {
        const std::vector<std::int16_t> part = audio_samples(message);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

std::string last_line(const std::string& message) {
    std::string text = message;
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

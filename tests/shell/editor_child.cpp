/*
 * Starts the editor with the typist library preloaded and talks to it over two pipes, in lines: a
 * command goes out, and its answer ends with "ok" or "error". The constructor forks and waits for
 * the line "ready". After that send(), report() and question() write a command and read up to the
 * end of an answer, while post() leaves its answer in the pipe, where the next reading call meets
 * it first. wait_for_exit() reaps the child and sets ended_, which tells the destructor that there
 * is nothing left to kill.
 */
#include "tests/shell/editor_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Two digits make a byte, so "41420A" gives "AB" and a line feed. A single last digit is dropped,
// and a pair that does not start as a number makes stoi throw.
std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

std::vector<std::string> child_environment(const std::string& folder) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string line = *entry;
        std::string name = line.substr(0, line.find('='));
        // Names set below are left out here, as a second entry of the same name would leave it to
        // the reader which of them wins.
        if (name != "HOME" && name != "XDG_STATE_HOME" && name != "XDG_CONFIG_HOME" &&
            name != "QT_QPA_PLATFORM" && name != "LD_PRELOAD" && name != "ASAN_OPTIONS") {
            kept.push_back(line);
        }
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    kept.push_back("HOME=" + folder);
    kept.push_back("XDG_STATE_HOME=" + folder + "/state");
    kept.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    kept.push_back("QT_QPA_PLATFORM=offscreen");
    kept.push_back(std::string("LD_PRELOAD=") + KIVO_TYPIST_LIBRARY);
    // The typist comes before the sanitizer's run time in a sanitized build.
    kept.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                   "verify_asan_link_order=0");
    // These are the descriptors onto which the child copies its pipe ends before execve; the
    // numbers must agree.
    kept.push_back("KIVO_TYPIST_IN=3");
    kept.push_back("KIVO_TYPIST_OUT=4");
    return kept;
}

}  // namespace

EditorChild::EditorChild(const std::string& folder, const std::vector<std::string>& arguments) {
    int commands[2], answers[2];
    if (::pipe(commands) != 0 || ::pipe(answers) != 0) {
        return;
    }
    std::vector<std::string> environment = child_environment(folder);
    std::vector<char*> env;
    // env and argv point into the strings of environment, program and words, which must stay
    // unchanged until execve. They are built before the fork, so the child has little left to do.
    for (std::string& line : environment) {
        env.push_back(line.data());
    }
    env.push_back(nullptr);
    std::string program = KIVO_EDITOR_PROGRAM;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(commands[0], 3);
        ::dup2(answers[1], 4);
        // The pipe ends have been copied to 3 and 4. Left open, the child's own copy of the
        // command pipe's writing end would keep its input from reaching end of file. 3 and 4 are
        // spared even if pipe() gave out those numbers.
        for (int fd : {commands[0], commands[1], answers[0], answers[1]}) {
            if (fd > 4) {
                ::close(fd);
            }
        }
        // If the folder cannot be entered the child ends with 127; the parent then reads end of
        // file and ready_ stays false.
        if (::chdir(folder.c_str()) == 0) {
            ::execve(program.c_str(), argv.data(), env.data());
        }
        ::_exit(127);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    to_child_ = commands[1];
    from_child_ = answers[0];
    std::string line;
    ready_ = pid_ > 0 && read_line(line, 30000) && line == "ready";
}

EditorChild::~EditorChild() {
    if (pid_ > 0 && !ended_) {
        kill(SIGKILL);
    }
    ::close(to_child_);
    ::close(from_child_);
}

// One read may bring several lines: the first is returned and the rest wait in buffered_, so
// "title=a", "ok" in one piece serves two calls. The deadline covers the whole call, however many
// reads it takes. False means time ran out, the pipe closed or reading failed; an unfinished line
// stays buffered.
bool EditorChild::read_line(std::string& line, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{from_child_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char bytes[65536];
        ssize_t n = ::read(from_child_, bytes, sizeof bytes);
        if (n <= 0) {
            return false;
        }
        buffered_.append(bytes, static_cast<std::size_t>(n));
    }
}

bool EditorChild::send(const std::string& command) {
    std::string line = command + "\n";
    if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    std::string answer;
    // Lines before the closing one are skipped. The 20 s start anew with each line.
    while (read_line(answer, 20000)) {
        if (answer == "ok" || answer == "error") {
            return answer == "ok";
        }
    }
    return false;
}

std::map<std::string, std::string> EditorChild::report() {
    return fields_of("report");
}

std::string EditorChild::question() {
    // A missing field reads as an empty string, so an exchange that failed looks the same as no
    // open box.
    return fields_of("question")["question"];
}

bool EditorChild::post(const std::string& command) {
    std::string line = command + "\n";
    return ::write(to_child_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// Splits at the first '=', so "caret=3" becomes "3" under "caret". The text travels in hex because
// its line breaks would otherwise split the answer. When the time runs out, the fields read so far
// are returned.
std::map<std::string, std::string> EditorChild::fields_of(const std::string& verb) {
    std::map<std::string, std::string> fields;
    std::string line = verb + "\n";
    if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return fields;
    }
    std::string answer;
    while (read_line(answer, 20000) && answer != "ok" && answer != "error") {
        std::size_t equals = answer.find('=');
        std::string name = answer.substr(0, equals);
        std::string value = answer.substr(equals + 1);
        fields[name] = name == "text" ? from_hex(value) : value;
    }
    return fields;
}

// The exit status is given once: after the child has been reaped, further calls return -1 at once.
int EditorChild::wait_for_exit(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ended_) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void EditorChild::kill(int signal) {
    ::kill(pid_, signal);
    // After SIGKILL the child is reaped before returning, so a next editor starts when this one is
    // surely gone. Other signals leave the exit status for the caller to collect.
    if (signal == SIGKILL) {
        wait_for_exit();
    }
}

#pragma once
// The real editor program started as a child process on the offscreen platform, with its
// configuration and state folders in a folder of the test, driven through the typist
// (tests/shell/typist.cpp) that the child loads.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class EditorChild {
public:
    // Starts the editor in folder (its HOME and working directory, with config/ and state/
    // below it) with the arguments given; waits until its window is up.
    explicit EditorChild(const std::string& folder, const std::vector<std::string>& arguments = {});
    ~EditorChild();
    EditorChild(const EditorChild&) = delete;
    EditorChild& operator=(const EditorChild&) = delete;

    bool ready() const { return ready_; }
    // Sends one typist command; true once it is answered "ok".
    bool send(const std::string& command);
    // The "report" answers by name ("title", "status", "caret", "length", "text" in UTF-8).
    std::map<std::string, std::string> report();
    // The text of the open message box, its line ends as spaces; empty when none is open.
    std::string question();
    // Sends one typist command and goes on without waiting for its answer.
    bool post(const std::string& command);
    // Waits for the end of the process; its exit status, or -1 when killed or not ended.
    int wait_for_exit(int timeout_ms = 20000);
    void kill(int signal);
    pid_t pid() const { return pid_; }

private:
    bool read_line(std::string& line, int timeout_ms);
    std::map<std::string, std::string> fields_of(const std::string& verb);

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffered_;
    bool ready_ = false;
    bool ended_ = false;
};

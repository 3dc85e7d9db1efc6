#pragma once
// Lines from the server, as they arrive on a file descriptor.

#include <optional>
#include <string>

class LineReader {
public:
    // A line longer than max_line bytes is cut there; the rest of it is read and dropped.
    explicit LineReader(int fd, std::size_t max_line = 1 << 20) : fd_(fd), max_line_(max_line) {}

    // The next line without its '\n', or nothing at the end of the input. A last line
    // without '\n' still counts as a line.
    std::optional<std::string> next();

    // True when the line just returned was cut.
    bool last_was_cut() const { return cut_; }

private:
    bool fill();

    int fd_;
    std::size_t max_line_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool ended_ = false;
    bool cut_ = false;
};

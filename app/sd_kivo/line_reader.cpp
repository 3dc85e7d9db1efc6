/*
 * Cuts the bytes of a descriptor into lines through one buffer. next searches from start_ and
 * calls fill when it finds no '\n'; fill drops the bytes already used, then appends one read.
 */
#include "app/sd_kivo/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool LineReader::fill() {
    if (ended_) {
        return false;
    }
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read error ends the input just as its real end does, and ended_ prevents further
        // reads.
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

std::optional<std::string> LineReader::next() {
    cut_ = false;
    std::string line;
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        const std::size_t room = max_line_ - line.size();
        const std::size_t take = stop - start_;
        line.append(buffer_, start_, std::min(take, room));
        // With max_line_ 4, "abcdef\n" gives "abcd" and sets cut_; start_ still moves past the
        // whole line.
        cut_ = cut_ || take > room;
        start_ = end == std::string::npos ? buffer_.size() : end + 1;
        if (end != std::string::npos) {
            return line;
        }
        if (!fill()) {
            if (line.empty() && !cut_) {
                return std::nullopt;
            }
            return line;
        }
    }
}

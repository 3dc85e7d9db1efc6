#pragma once
// Scratch text of the front end: a stack buffer that refuses, rather than overruns, text
// beyond its capacity.

#include <algorithm>
#include <cstddef>
#include <cstring>

// Room of every text scratch buffer; the engine's max_text_length may only lower it.
inline constexpr int text_buffer_capacity = 10000;

inline int text_capacity(int max_text_length) {
    return std::clamp(max_text_length, 0, text_buffer_capacity);
}

// True when the length bytes of pattern stand at text; stops at the text's terminator.
inline bool bytes_match(const char* text, const char* pattern, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (text[k] == '\0' || text[k] != pattern[k]) {
            return false;
        }
    }
    return true;
}

class TextBuilder {
public:
    // capacity counts the terminating NUL, as the buffers' sizes do.
    explicit TextBuilder(int capacity)
        : capacity_(static_cast<std::size_t>(text_capacity(capacity))) {}

    void append(char byte) {
        if (length_ + 1 < capacity_) {
            bytes_[length_++] = byte;
        } else {
            overflowed_ = true;
        }
    }

    void append(const char* text, std::size_t length) {
        if (length_ + length < capacity_) {
            std::memcpy(bytes_ + length_, text, length);
            length_ += length;
        } else {
            overflowed_ = true;
        }
    }

    bool overflowed() const { return overflowed_; }

    // The last byte appended; NUL when there is none.
    char last() const { return length_ > 0 ? bytes_[length_ - 1] : '\0'; }

    // Copies the text with its terminator; refuses when anything did not fit.
    bool copy_to(char* target) const {
        if (overflowed_) {
            return false;
        }
        std::memcpy(target, bytes_, length_);
        target[length_] = '\0';
        return true;
    }

private:
    char bytes_[text_buffer_capacity];
    std::size_t length_ = 0;
    std::size_t capacity_;
    bool overflowed_ = false;
};

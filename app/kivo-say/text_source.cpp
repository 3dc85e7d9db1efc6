#include "app/kivo-say/text_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "frontend/utterance_splitter.h"
#include "platform/cp1251.h"
#include "platform/program_name.h"
#include "platform/utf8.h"

namespace {

constexpr std::size_t block_size = 64 * 1024;

// How many bytes at the end of bytes begin a UTF-8 character that continues further on.
std::size_t unfinished_character(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back for its lead
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool beyond_ascii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// A byte-order mark is beyond ASCII too: a mark before bytes that are no UTF-8 promises
// nothing, as the editor takes it.
void decide_code(TextSource& source, std::string_view bytes) {
    if (beyond_ascii(bytes)) {
        // A character cut by the block's end is no fault of the text.
        const std::size_t kept = source.at_end ? 0 : unfinished_character(bytes);
        const bool utf8 = is_valid_utf8(bytes.substr(0, bytes.size() - kept));
        source.code = utf8 ? InputCode::utf8 : InputCode::cp1251;
    } else {
        return;
    }
    if (source.trace != nullptr) {
        std::fprintf(source.trace, "%s: the text is read as %s\n", program_name,
                     source.code == InputCode::utf8 ? "UTF-8" : "Windows-1251");
    }
}

// A block of a text held whole, as if it were read: each utterance handed out is taken off
// the front of the text, which so stays short.
bool take_held_block(TextSource& source) {
    const std::size_t taken = std::min(block_size, source.held.size() - source.held_taken);
    source.text.append(source.held, source.held_taken, taken);
    source.held_taken += taken;
    source.bytes_read = static_cast<std::int64_t>(source.held_taken);
    if (source.held_taken == source.held.size()) {
        source.at_end = true;
        source.held = {};
        source.held_taken = 0;
    }
    return true;
}

// What the input has ready, up to a block: a pipe's text is spoken as it arrives.
bool read_block(TextSource& source) {
    if (source.whole) {
        return take_held_block(source);
    }
    char block[block_size];
    ssize_t got = 0;
    do {
        got = ::read(::fileno(source.file), block, sizeof block);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        source.at_end = true;
        source.read_failed = got < 0;
        got = 0;
    }
    source.bytes_read += got;
    std::string bytes = std::move(source.utf8_tail);
    bytes.append(block, static_cast<std::size_t>(got));
    if (source.code == InputCode::detect) {
        decide_code(source, bytes);
    }
    if (source.code == InputCode::utf8 && source.first_block &&
        bytes.starts_with(utf8_byte_order_mark)) {
        bytes.erase(0, utf8_byte_order_mark.size());
    }
    source.first_block = false;
    if (source.code != InputCode::utf8) {
        source.text += bytes;  // Windows-1251, or ASCII so far
        return !source.read_failed;
    }
    const std::size_t kept = source.at_end ? 0 : unfinished_character(bytes);
    source.utf8_tail = bytes.substr(bytes.size() - kept);
    bytes.resize(bytes.size() - kept);
    // A character Windows-1251 lacks is read as the editor and sd_kivo read it: a pause, not a
    // question mark; a written stress mark as the stress of its word.
    source.text += utf8_to_speech_text(bytes);
    return !source.read_failed;
}

}  // namespace

bool open_text_source(TextSource& source, const std::string& path, InputCode code,
                      std::FILE* trace) {
    source.code = code;
    source.trace = trace;
    if (path.empty() || path == "-") {
        source.file = stdin;
    } else {
        source.file = std::fopen(path.c_str(), "rb");
        source.own_file = source.file != nullptr;
    }
    struct stat status;
    if (source.file != nullptr && ::fstat(::fileno(source.file), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        source.input_size = status.st_size;
    }
    return source.file != nullptr && read_block(source);
}

void hold_text_source(TextSource& source, std::string text) {
    source.input_size = static_cast<std::int64_t>(text.size());
    source.whole = true;
    source.held = std::move(text);
    take_held_block(source);
}

void close_text_source(TextSource& source) {
    if (source.own_file) {
        std::fclose(source.file);
    }
    source.file = nullptr;
    source.own_file = false;
}

namespace {

constexpr std::size_t longest_unmarked_utterance = 4 * block_size;

// After the last space or line end of the longest utterance, else at its length.
std::size_t unmarked_cut(std::string_view text) {
    const std::size_t space = text.substr(0, longest_unmarked_utterance).find_last_of(" \n");
    return space != std::string_view::npos && space > 0 ? space + 1 : longest_unmarked_utterance;
}

void hand_out(TextSource& source, std::size_t length, std::string& utterance) {
    utterance.assign(source.text, 0, length);
    source.text.erase(0, length);
    source.handed_out = true;
}

}  // namespace

bool next_text_utterance(TextSource& source, const Setting& utterance_length,
                         std::string& utterance, char& following_mark) {
    // An utterance starts the scan afresh: the cut never depends on what came before it.
    while (!source.read_failed) {
        if (source.at_end && source.text.empty() && source.handed_out) {
            return false;
        }
        UtteranceScan scan{source.text};
        std::string_view next;
        next_utterance(scan, utterance_length, {}, next);
        // An utterance that reached the end of what was read may go on in the next block.
        if (next.size() < source.text.size() || source.at_end) {
            hand_out(source, next.size(), utterance);
            following_mark = source.text.empty() ? '\0' : source.text[0];
            return true;
        }
        // A text without marks is cut at a word's end near its longest, so memory stays flat.
        if (source.text.size() >= longest_unmarked_utterance) {
            hand_out(source, unmarked_cut(source.text), utterance);
            following_mark = '\0';
            return true;
        }
        read_block(source);
    }
    return false;
}

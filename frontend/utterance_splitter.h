#pragma once
// Cutting a text into utterances at punctuation marks, as the speaking thread speaks it.
//
// An utterance is complete at one of the marks ! ) , . ; ? once more than utterance_length
// bytes have gathered since its start, or at the end of the text. The mark that completes an
// utterance is the first byte of the next one. The requests of the GUI thread are looked at
// once per scanned byte, so they act between utterances.

#include <atomic>
#include <cstdint>
#include <string_view>

// The requests a running scan honours; a missing flag is never raised. The scan clears a
// skip request when it acts on it; a stop request it leaves for the speaking thread to clear
// when it ends.
struct SpeakingRequests {
    std::atomic<std::int32_t>* stop_speaking = nullptr;
    std::atomic<std::int32_t>* skip_forward = nullptr;  // move ahead by utterance_length
    std::atomic<std::int32_t>* skip_back = nullptr;     // move back by utterance_length
};

struct UtteranceScan {
    std::string_view text;
    std::int64_t pos = 0;
    std::int64_t start = 0;
    bool returned = false;  // an utterance ending before pos has just been handed out
    bool ended = false;
};

inline bool is_utterance_mark(char byte) {
    return byte == '!' || byte == ')' || byte == ',' || byte == '.' || byte == ';' || byte == '?';
}

// Scans on to the next complete utterance and stores it in utterance. Returns false when the
// scan has ended: past the end of the text, after a skip beyond either end, or at a stop
// request. utterance_length is read afresh at every step; a negative value counts as 0.
// A back request never moves an utterance's start before the beginning of the text.
bool next_utterance(UtteranceScan& scan, const std::atomic<std::int32_t>& utterance_length,
                    const SpeakingRequests& requests, std::string_view& utterance);

// The mark that completed the utterance just handed out, which the next one begins with; NUL
// when the utterance ended with the text.
inline char mark_after(const UtteranceScan& scan) {
    const bool inside = scan.returned && scan.pos >= 0 &&
                        scan.pos < static_cast<std::int64_t>(scan.text.size());
    return inside ? scan.text[static_cast<std::size_t>(scan.pos)] : '\0';
}

/*
 * Moves a scan through the text byte by byte, handing out one utterance per call and keeping its
 * place in UtteranceScan between calls. Each step first acts on pending requests and then tests
 * the byte at pos, so a skip takes effect before the next cut is chosen.
 */
#include "frontend/utterance_splitter.h"

#include <algorithm>

namespace {

bool raised(const std::atomic<std::int32_t>* flag) {
    return flag != nullptr && flag->load() != 0;
}

}  // namespace

bool next_utterance(UtteranceScan& scan, const std::atomic<std::int32_t>& utterance_length,
                    const SpeakingRequests& requests, std::string_view& utterance) {
    const std::int64_t len = static_cast<std::int64_t>(scan.text.size());
    // The step past the mark waits for this call, so mark_after can still read it at pos in the
    // meantime.
    if (scan.returned) {
        scan.returned = false;
        scan.start = scan.pos;
        scan.pos += 1;
        if (scan.pos > len) {
            scan.ended = true;
        }
    }
    while (!scan.ended) {
        std::int64_t step = std::max<std::int32_t>(utterance_length.load(), 0);
        if (raised(requests.skip_forward)) {
            requests.skip_forward->store(0);
            // Both ends move together, so the count of gathered bytes stays the same.
            scan.pos += step;
            scan.start += step;
            if (scan.pos > len) {
                scan.ended = true;
                break;
            }
        }
        if (raised(requests.skip_back)) {
            requests.skip_back->store(0);
            scan.start = std::max<std::int64_t>(scan.start - step, 0);
            scan.pos -= step;
            if (scan.pos < 0) {
                scan.ended = true;
                break;
            }
        }
        if (raised(requests.stop_speaking)) {
            scan.ended = true;
            break;
        }
        const std::int64_t gathered = scan.pos - scan.start;
        const bool at_end = scan.pos == len;
        // at_end comes first because no byte may be read at len. With a length of 5, "Hello,
        // world." is not cut at the comma, where just 5 bytes have gathered, but at the full stop
        // after 12; the full stop then comes out alone as the last utterance.
        if (at_end || (is_utterance_mark(scan.text[scan.pos]) && gathered > step)) {
            utterance = scan.text.substr(static_cast<std::size_t>(scan.start),
                                         static_cast<std::size_t>(gathered));
            scan.returned = true;
            return true;
        }
        scan.pos += 1;
        if (scan.pos > len) {
            scan.ended = true;
        }
    }
    return false;
}

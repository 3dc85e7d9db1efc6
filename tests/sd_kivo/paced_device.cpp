/*
 * Stands in for a sound card that plays in real time: ALSA pipes the samples to a separate
 * program, and the log it is given is read back here as pairs of a time and a running byte count,
 * so that tests can wait until a given length of sound has been heard.
 */
#include "paced_device.h"

#include <time.h>

#include <chrono>
#include <fstream>
#include <thread>

std::string paced_alsa_config(const std::string& device_name, const std::filesystem::path& log) {
    return "pcm." + device_name +
           " {\n type plug\n slave { pcm \"" + device_name +
           "_pipe\"\n rate 96000\n channels 2\n format S16_LE }\n}\n"
           "pcm." + device_name + "_pipe {\n type file\n slave.pcm { type null }\n"
           " file \"|exec '" PACED_SINK_PATH "' " + std::to_string(paced_bytes_per_second) +
           " '" + log.string() + "'\"\n format \"raw\"\n}\n";
}

std::vector<PacedPiece> paced_log(const std::filesystem::path& log) {
    std::vector<PacedPiece> pieces;
    std::ifstream in(log);
    long long when = 0;
    long long bytes = 0;
    while (in >> when >> bytes) {
        pieces.push_back({when, bytes});
    }
    return pieces;
}

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Reads the whole log again every 10 ms, up to 1000 times, so it gives up after about ten seconds.
// seconds counts from the start of the log, not from the call.
bool wait_until_heard(const std::filesystem::path& log, double seconds) {
    for (int i = 0; i < 1000; ++i) {
        const std::vector<PacedPiece> pieces = paced_log(log);
        if (!pieces.empty() && pieces.back().bytes_so_far > seconds * paced_bytes_per_second) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

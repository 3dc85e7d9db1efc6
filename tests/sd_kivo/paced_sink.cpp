// A sound card's pace for tests: reads sound from standard input no faster than a device
// would play it (bytes per second given), and logs when each piece was taken:
// "<CLOCK_MONOTONIC nanoseconds> <bytes so far>" a line. Its input pipe is kept small, so
// what a writer has sent is taken within milliseconds.
//
//   kivo_paced_sink BYTES_PER_SECOND LOG

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sleep_until(std::int64_t when_ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(when_ns / 1000000000);
    t.tv_nsec = static_cast<long>(when_ns % 1000000000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivo_paced_sink BYTES_PER_SECOND LOG\n");
        return 2;
    }
    const std::int64_t rate = std::atoll(argv[1]);
    std::FILE* log = std::fopen(argv[2], "w");
    if (rate <= 0 || log == nullptr) {
        return 1;
    }
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 4096);
    const std::size_t piece = static_cast<std::size_t>(rate / 400) & ~std::size_t{3};  // 2.5 ms
    static char buffer[1 << 16];
    std::int64_t total = 0;
    std::int64_t start = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, piece < sizeof buffer ? piece : sizeof buffer);
        if (got <= 0) {
            break;
        }
        const std::int64_t now = now_ns();
        if (total == 0) {
            start = now;
        }
        total += got;
        std::fprintf(log, "%lld %lld\n", static_cast<long long>(now), static_cast<long long>(total));
        std::fflush(log);
        sleep_until(start + total * 1000000000 / rate);
    }
    std::fclose(log);
    return 0;
}

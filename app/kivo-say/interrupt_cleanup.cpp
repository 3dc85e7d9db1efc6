#include "app/kivo-say/interrupt_cleanup.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace {

char doomed_path[PATH_MAX] = {};
volatile std::sig_atomic_t armed = 0;

// Runs on any thread; uses only what a signal handler may.
extern "C" void remove_and_end(int signal_number) {
    if (armed != 0) {
        ::unlink(doomed_path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void remove_on_interrupt(const std::string& path) {
    armed = 0;
    if (path.empty() || path.size() >= sizeof doomed_path) {
        return;
    }
    std::memcpy(doomed_path, path.c_str(), path.size() + 1);
    armed = 1;
    for (int signal_number : {SIGINT, SIGHUP, SIGTERM}) {
        struct sigaction action = {};
        // A signal the program was started to ignore (nohup, a background job) stays ignored.
        if (::sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
            action.sa_handler = remove_and_end;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal_number, &action, nullptr);
        }
    }
}

#include "app/kivo-say/interrupt_cleanup.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace {

char doomed_paths[interrupt_slots][PATH_MAX] = {};
volatile std::sig_atomic_t armed[interrupt_slots] = {};

// Runs on any thread; uses only what a signal handler may.
extern "C" void remove_and_end(int signal_number) {
    for (int slot = 0; slot < interrupt_slots; ++slot) {
        if (armed[slot] != 0) {
            ::unlink(doomed_paths[slot]);
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void remove_on_interrupt(const std::string& path, int slot) {
    if (slot < 0 || slot >= interrupt_slots) {
        return;
    }
    armed[slot] = 0;
    if (path.empty() || path.size() >= sizeof doomed_paths[slot]) {
        return;
    }
    std::memcpy(doomed_paths[slot], path.c_str(), path.size() + 1);
    armed[slot] = 1;
    for (int signal_number : {SIGINT, SIGHUP, SIGTERM}) {
        struct sigaction action = {};
        // A signal the program was started to ignore (nohup, a background job) stays ignored.
        if (::sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
            action.sa_handler != remove_and_end) {
            action.sa_handler = remove_and_end;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal_number, &action, nullptr);
        }
    }
}

#pragma once
// The process-wide platform: the event loop, the screen, and the beep.

#include <cstdint>
#include <functional>

// Must run before any window is made; argc and argv are the process's own.
void start_platform(int& argc, char** argv);
// Runs the event loop until post_quit_message; returns its exit code.
int run_message_loop();
void post_quit_message(int exit_code);
// From now on SIGTERM and SIGHUP (the end of the user's session) close every open dialog as
// its close box would, then call handler on the GUI thread.
void on_termination_signal(std::function<void()> handler);

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
ScreenSize screen_size();

void beep();
// The beeps sounded so far, so that tests can hear them.
std::int32_t beep_count();

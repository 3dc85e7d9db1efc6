#pragma once
// A file that must not outlive the program when Ctrl+C, a hang-up or a termination request
// ends it: the signal removes it, then ends the program as that signal does by default.

#include <string>

// Removes path on SIGINT, SIGHUP or SIGTERM from now on; an empty path removes nothing.
void remove_on_interrupt(const std::string& path);

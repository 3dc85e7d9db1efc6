#pragma once
// Files that must not outlive the program when Ctrl+C, a hang-up or a termination request
// ends it: the signal removes them, then ends the program as that signal does by default.

#include <string>

// The files being written at once (chapters on their own threads) each have a slot.
inline constexpr int interrupt_slots = 8;

// Removes path on SIGINT, SIGHUP or SIGTERM from now on, in place of what the slot held; an
// empty path removes nothing.
void remove_on_interrupt(const std::string& path, int slot = 0);

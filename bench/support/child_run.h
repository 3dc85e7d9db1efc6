#pragma once
// A program run as a whole process for the benchmarks: its time, its peak memory, and what it
// wrote to standard output counted (or sent to /dev/null).

#include <cstdint>
#include <string>
#include <vector>

struct Run {
    double ms = 0;
    long peak_kb = 0;
    bool ok = false;
    std::uint64_t piped_bytes = 0;
};

// Runs argv with standard output to /dev/null, or into a pipe that is read and counted.
Run run(const std::vector<std::string>& arguments, bool count_output = false);

// True when the shell finds program on the PATH.
bool installed(const std::string& program);

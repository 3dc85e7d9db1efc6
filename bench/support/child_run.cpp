/*
 * Starts a program, waits for its end and reports its wall time, peak memory and success. Counted
 * output is drained until the child closes it and only then is the child waited for, because a
 * child facing a full pipe would block and never exit.
 */
#include "bench/support/child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

// Runs argv with standard output to /dev/null, or into a pipe that is read and counted.
Run run(const std::vector<std::string>& arguments, bool count_output) {
    // Holds pointers into the caller's strings, closed by the null pointer that ends an argument
    // list.
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (count_output) {
        if (pipe(out) != 0) {
            return {};
        }
        // The child keeps the pipe only as its standard output; both original descriptors are
        // closed in it.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    Run result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {};
    }
    if (count_output) {
        // While the parent held this end open, the read loop would never see the end of the
        // output.
        close(out[1]);
        static char block[1 << 20];
        for (ssize_t got; (got = read(out[0], block, sizeof block)) > 0;) {
            result.piped_bytes += static_cast<std::uint64_t>(got);
        }
        close(out[0]);
    }
    int status = 0;
    rusage usage = {};
    // Gives the resource usage of this one child, so earlier children do not affect the peak.
    wait4(pid, &status, 0, &usage);
    result.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.peak_kb = usage.ru_maxrss;
    // A child ended by a signal counts as failed, just like one with a nonzero exit code.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

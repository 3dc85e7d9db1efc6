// sd_kivo: КИВО's voice as an output module of speech-dispatcher. The server starts it with
// the path of its configuration file and talks to it on standard input and output.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sd_kivo/module_config.h"
#include "app/sd_kivo/module_session.h"

int main(int argc, char** argv) {
    // Standard output is the protocol's channel alone: it is kept on a descriptor of its
    // own, and whatever else writes to standard output lands in the log on standard error.
    const int protocol_fd = dup(STDOUT_FILENO);
    if (protocol_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("sd_kivo: cannot set up its channel to the server");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);  // a server gone away shows as a failed write

    ModuleConfig config;
    if (argc >= 2) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(argv[1], error);
        std::vector<std::string> warnings;
        config = read_module_config(error ? std::filesystem::path(argv[1]) : path, warnings);
        for (const std::string& warning : warnings) {
            std::fprintf(stderr, "sd_kivo: %s\n", warning.c_str());
        }
    }
    return run_module_session(STDIN_FILENO, protocol_fd, config);
}

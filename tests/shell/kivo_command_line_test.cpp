// kivo's command line: the options, and --help and --version from the real program, which
// answer without a display.
#include "app/kivo/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks option parsing in process and the built program from outside. A table of argument lists
// goes through parse_kivo_options and the result is compared field by field; then
// run_without_display starts kivo through a shell with the display variables removed and hands
// back its output and exit status for --help and --version.
TEST(KivoCommandLine, FilesAndOptions) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        std::vector<std::string> files;
        bool help;
        bool version;
        bool trace;
    };
    const Case cases[] = {
        {{}, true, {}, false, false, false},
        {{"a.txt", "sub/b.txt"}, true, {"a.txt", "sub/b.txt"}, false, false, false},
        {{"--trace", "-", "a.txt"}, true, {"-", "a.txt"}, false, false, true},
        {{"--", "--help", "-x"}, true, {"--help", "-x"}, false, false, false},
        {{"--help"}, true, {}, true, false, false},
        {{"-h"}, true, {}, true, false, false},
        {{"--version"}, true, {}, false, true, false},
        {{"-platform", "offscreen"}, false, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::string error;
        std::optional<KivoOptions> options = parse_kivo_options(c.arguments, error);
        ASSERT_EQ(options.has_value(), c.ok);
        if (!options) {
            // The table has one failing row, so its message is written out here; a second one
            // would need its own expected text. The loop then moves on, because an empty optional
            // has no fields to compare.
            EXPECT_EQ(error, "unknown option \"-platform\"");
            continue;
        }
        EXPECT_EQ(options->files, c.files);
        EXPECT_EQ(options->help, c.help);
        EXPECT_EQ(options->version, c.version);
        EXPECT_EQ(options->trace, c.trace);
    }
}

// Runs kivo with no display at all and returns what it printed and its exit status.
std::pair<std::string, int> run_without_display(const std::string& arguments) {
    // The quotes keep a program path with spaces whole, while the arguments stay unquoted so that
    // the shell splits "some.txt --help" in two.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" KIVO_PATH "' " +
                          arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.append(chunk, got);
    }
    int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code; an end by a signal becomes -1, which cannot
    // pass for 0.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(KivoCommandLine, HelpAndVersionPrintAndExitWithoutADisplay) {
    auto [version, version_status] = run_without_display("--version");
    EXPECT_EQ(version_status, 0);
    EXPECT_EQ(version, "kivo " KIVO_VERSION "\n");
    auto [help, help_status] = run_without_display("some.txt --help");
    EXPECT_EQ(help_status, 0);
    EXPECT_EQ(help, kivo_usage);
}

}  // namespace

#pragma once
// The command line of kivo.

#include <optional>
#include <string>
#include <vector>

struct KivoOptions {
    bool help = false;
    bool version = false;
    bool trace = false;
    std::vector<std::string> files;  // as typed; the last one is opened at start-up
};

inline constexpr const char* kivo_usage =
    "usage: kivo [--trace] [FILE...]\n"
    "       kivo --help | --version\n"
    "КИВО, a text editor for Bulgarian texts that reads them aloud.\n"
    "  FILE       opened at start-up (the last one when several are given)\n"
    "  --trace    the voice loaders' progress lines on standard output\n"
    "  --version  show the version\n"
    "  --help     show this text\n";

// The options, or nothing when the arguments are not understood (error then says why). After
// "--" every argument is a file.
std::optional<KivoOptions> parse_kivo_options(const std::vector<std::string>& arguments,
                                              std::string& error);

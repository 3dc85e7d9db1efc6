#pragma once
// The command line of kivo-say.

#include <optional>
#include <string>
#include <vector>

struct SayOptions {
    std::string voice_dir;    // empty: the usual voice search
    std::string input_path;   // empty: standard input
    std::string output_path;  // empty: play instead of writing
    bool utf8 = false;
    bool plan_only = false;
    bool help = false;
};

inline constexpr const char* say_usage =
    "usage: kivo-say [--voice DIR] [--utf8] [--plan] [-o OUT.wav] [FILE]\n"
    "Speaks FILE, or standard input, with the КИВО synthesizer.\n"
    "  --voice DIR  the voice folder (default: the current folder when it holds\n"
    "               osnova_kivo.txt, else the bundled voice)\n"
    "  --utf8       the text is UTF-8 (default: Windows-1251)\n"
    "  --plan       print each utterance's sound codes instead of speaking\n"
    "  -o OUT.wav   write the speech to one WAV file instead of playing it\n"
    "  --help       show this text\n";

// The options, or nothing when the arguments are not understood (error then says why).
std::optional<SayOptions> parse_say_options(const std::vector<std::string>& arguments,
                                            std::string& error);

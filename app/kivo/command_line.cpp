/*
 * Sorts the arguments into flags and files in one pass, and gives up at the first unknown option.
 */
#include "app/kivo/command_line.h"

std::optional<KivoOptions> parse_kivo_options(const std::vector<std::string>& arguments,
                                              std::string& error) {
    KivoOptions options;
    bool only_files = false;
    for (const std::string& argument : arguments) {
        // An empty argument and a lone "-" count as files, and after "--" so does "--help". A
        // repeated "--" is then a file too.
        if (only_files || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.push_back(argument);
        } else if (argument == "--") {
            only_files = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--trace") {
            options.trace = true;
        } else {
            error = "unknown option \"" + argument + "\"";
            return std::nullopt;
        }
    }
    return options;
}

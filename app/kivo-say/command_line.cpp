#include "app/kivo-say/command_line.h"

std::optional<SayOptions> parse_say_options(const std::vector<std::string>& arguments,
                                            std::string& error) {
    SayOptions options;
    bool input_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            target = arguments[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--utf8") {
            options.utf8 = true;
        } else if (argument == "--plan") {
            options.plan_only = true;
        } else if (argument == "--voice") {
            if (!value(options.voice_dir)) {
                return std::nullopt;
            }
        } else if (argument == "-o") {
            if (!value(options.output_path)) {
                return std::nullopt;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return std::nullopt;
        } else if (input_given) {
            error = "only one input file may be given";
            return std::nullopt;
        } else {
            options.input_path = argument;
            input_given = true;
        }
    }
    if (options.plan_only && !options.output_path.empty()) {
        error = "--plan and -o cannot be used together";
        return std::nullopt;
    }
    return options;
}

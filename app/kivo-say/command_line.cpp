/*
 * Turns the program's arguments into SayOptions in one pass from left to right, then checks the
 * combinations. The first argument that is not understood ends the parsing with a reason in error.
 * Options that take a value go through two small lambdas, which move the loop's index past that
 * value. The combinations are checked only after the loop, so the order of the options does not
 * matter there.
 */
#include "app/kivo-say/command_line.h"

#include <charconv>

namespace {

// The whole of text as a number within [low, high], or nothing.
template <class Number>
std::optional<Number> number_in(const std::string& text, Number low, Number high) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no leading space and takes no '+', and stop != end refuses leftovers such
    // as "5x" or "0,5". The range test is negated as a whole so that "nan", which parses as a
    // float, is refused: each comparison with it is false.
    if (text.empty() || error != std::errc() || stop != end || !(value >= low && value <= high)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<SayOptions> parse_say_options(const std::vector<std::string>& arguments,
                                            std::string& error) {
    SayOptions options;
    // A flag of its own, because an empty argument also counts as the one input, though it leaves
    // input_path empty.
    bool input_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "-o -" works and "--voice
            // --utf8" names a folder "--utf8". The reference argument still names the option after
            // the increment, as the messages need.
            target = arguments[++i];
            return true;
        };
        // The value of a numeric option within its range, or false with the reason.
        auto number = [&](auto& target, auto low, auto high, const char* what) {
            std::string text;
            if (!value(text)) {
                return false;
            }
            // Number is deduced from the two limits, so they must share one type: float for the
            // factors, int for --utterance.
            target = number_in(text, low, high);
            if (!target) {
                error = argument + " needs " + what + ", not \"" + text + "\"";
                return false;
            }
            return true;
        };
        bool understood = true;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--utf8") {
            options.code = InputCode::utf8;
        } else if (argument == "--cp1251") {
            options.code = InputCode::cp1251;
        } else if (argument == "--plan") {
            options.plan_only = true;
        } else if (argument == "--chapters") {
            options.chapters = true;
        } else if (argument == "--text") {
            options.text_only = true;
        } else if (argument == "--stress") {
            options.stress_only = true;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--voice") {
            understood = value(options.voice_dir);
        } else if (argument == "-o") {
            understood = value(options.output_path);
            // An empty path would otherwise mean playing the speech, as if -o had not been given.
            if (understood && options.output_path.empty()) {
                error = "-o needs a file name";
                understood = false;
            }
        } else if (argument == "--format") {
            std::string name;
            understood = value(name);
            options.format = audio_format_named(name);
            // Testing understood first keeps the "needs a value" message when --format is the last
            // argument and name is still empty.
            if (understood && !options.format) {
                error = "--format needs wav, flac, ogg, opus or mp3, not \"" + name + "\"";
                understood = false;
            }
        } else if (argument == "--quality") {
            understood = number(options.quality, min_audio_quality, max_audio_quality,
                                "a quality from 0 to 10");
        } else if (argument == "--speed") {
            understood = number(options.speed, min_speed, max_speed, "a factor from 0.05 to 20");
        } else if (argument == "--timbre") {
            understood = number(options.timbre, min_timbre, max_timbre, "a factor from 0.25 to 4");
        } else if (argument == "--utterance") {
            understood = number(options.utterance_length, 1, max_utterance_length,
                                "a length from 1 to 100000");
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short to come here and passes as the input path, meaning standard
            // input. A file whose name starts with '-' has to be given as "./-name".
            error = "unknown option " + argument;
            understood = false;
        } else if (input_given) {
            error = "only one input file may be given";
            understood = false;
        } else {
            // Unlike options, which may be repeated with the last one winning, a second input is
            // refused.
            options.input_path = argument;
            input_given = true;
        }
        if (!understood) {
            return std::nullopt;
        }
    }
    // Chapters need a real folder, so neither playing nor standard output will do.
    if (options.chapters && (options.output_path.empty() || options.output_path == "-")) {
        error = "--chapters needs -o and a folder";
        return std::nullopt;
    }
    if ((options.format || options.quality) && options.output_path.empty()) {
        error = "--format and --quality need -o";
        return std::nullopt;
    }
    // The bools add up as 0 or 1 before the comparison: --plan with --text gives 2 and is refused,
    // one alone gives 1, and none gives 0, which plays the speech. --chapters is not counted, as
    // it goes with -o.
    if (options.plan_only + options.text_only + options.stress_only +
            !options.output_path.empty() >
        1) {
        error = "only one of --plan, --text, --stress and -o may be used";
        return std::nullopt;
    }
    return options;
}

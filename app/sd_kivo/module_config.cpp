/*
 * Reads the option file line by line into a ModuleConfig that starts from its defaults.
 * split_words cuts a line into words and apply_option either changes the config by them or returns
 * false and leaves it as it was. A false from either becomes a warning with the path and line
 * number, and reading goes on. Lines take effect in file order, so a repeated folder, output or
 * device option keeps its last value, while a repeated voice name is refused.
 */
#include "app/sd_kivo/module_config.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The words of a line: plain words end at white space, quoted ones at the closing quote.
// Returns false when a quote is left open.
bool split_words(const std::string& line, std::vector<std::string>& words) {
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string::npos) {
                return false;
            }
            // Two quotes with nothing between them give an empty word, which is why apply_option
            // tests names and devices for emptiness. There is no escape for a quote inside quotes.
            words.push_back(line.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            // Inside a plain word '#' and '"' are ordinary characters: voices#2 stays one word,
            // and a comment needs white space or a closing quote before its '#'.
            std::size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' &&
                   line[end] != '\r') {
                ++end;
            }
            words.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return true;
}

fs::path folder_from(const fs::path& config_path, const std::string& word) {
    const fs::path folder(word);
    return folder.is_absolute() ? folder : config_path.parent_path() / folder;
}

bool apply_option(ModuleConfig& config, const fs::path& path,
                  const std::vector<std::string>& words) {
    // Needs at least one word; the caller skips lines without any.
    const std::string& option = words[0];
    if (option == "KivoVoiceFolder" && words.size() == 2) {
        config.voices[0].folder = folder_from(path, words[1]);
    } else if (option == "KivoAddVoice" && words.size() == 3 && !words[1].empty()) {
        // The search includes the default voice, so adding another "kivo" is refused as well.
        for (const ModuleVoice& voice : config.voices) {
            if (voice.name == words[1]) {
                return false;
            }
        }
        config.voices.push_back({words[1], folder_from(path, words[2])});
    } else if (option == "KivoAudioOutput" && words.size() == 2 &&
               (words[1] == "server" || words[1] == "alsa")) {
        config.audio = words[1] == "server" ? AudioChoice::server : AudioChoice::alsa;
    } else if (option == "KivoAlsaDevice" && words.size() == 2 && !words[1].empty()) {
        config.alsa_device = words[1];
    } else if (option == "Debug" && words.size() == 2) {
        // speech-dispatcher's common option; our log always goes to standard error.
    } else {
        return false;
    }
    return true;
}

}  // namespace

ModuleConfig read_module_config(const fs::path& path, std::vector<std::string>& warnings) {
    ModuleConfig config;
    std::ifstream in(path);
    if (!in) {
        warnings.push_back("cannot open " + path.string() + "; using the defaults");
        return config;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        const bool closed = split_words(line, words);
        // A line with just an open quote also yields no words, so closed is tested too; otherwise
        // it would be skipped without a warning.
        if (closed && words.empty()) {
            continue;
        }
        if (!closed || !apply_option(config, path, words)) {
            warnings.push_back(path.string() + ":" + std::to_string(number) + ": not understood: " +
                               line);
        }
    }
    return config;
}

/*
 * Reads and writes small files of name and value pairs. Values stay text here, so checking names
 * and converting numbers falls to the caller.
 */
#include "shell/choices_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_replacement.h"

namespace {

constexpr std::size_t largest_file = 4096;  // a few lines are all it ever holds

}  // namespace

std::string choices_file_path(const std::string& memory_file, const char* name) {
    return (std::filesystem::path(memory_file).parent_path() / name).string();
}

std::vector<std::pair<std::string, std::string>> read_choice_lines(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::ifstream file(path, std::ios::binary);
    std::string text(largest_file, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts the buffer to the bytes really read; a file that did not open gives none, and so no
    // pairs.
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        std::string value;
        // A line with fewer than two words is skipped, and words after the second are ignored:
        // "periods 5 x" gives "periods" and "5".
        if (words >> name >> value) {
            pairs.emplace_back(std::move(name), std::move(value));
        }
    }
    return pairs;
}

bool write_choices_file(const std::string& path, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return replace_file_with(path, text);
}

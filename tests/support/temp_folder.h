#pragma once
// A temporary folder of real files for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::string& root() const { return root_; }
    // The full name of an entry of the folder.
    std::string path(std::string_view name) const { return root_ + "/" + std::string(name); }
    // Writes bytes to a file of the folder and returns its full name.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
    std::string root_;
};

std::string read_file(const std::string& name);
void write_file(const std::string& name, std::string_view bytes);
// The folder's entries, hidden ones included.
int count_entries(const std::string& folder);

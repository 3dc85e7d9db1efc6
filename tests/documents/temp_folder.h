#pragma once
// A temporary folder of real files, removed with everything in it.

#include <string>
#include <string_view>

struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(std::string_view name) const { return root + "/" + std::string(name); }
    std::string write(std::string_view name, std::string_view bytes) const;

    std::string root;
};

std::string read_file(const std::string& name);
void write_file(const std::string& name, std::string_view bytes);
// The folder's entries, hidden ones included.
int count_entries(const std::string& folder);

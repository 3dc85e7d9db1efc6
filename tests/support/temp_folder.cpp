/*
 * Creates a uniquely named folder when a TempFolder is constructed and deletes the whole tree when
 * it is destroyed; the free functions write, read and count real files by full name.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string; afterwards
    // it holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    root_ = pattern;
    path_ = pattern;
    // As an ordinary new folder: tests that run a program as another user let it read here.
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
}

TempFolder::~TempFolder() {
    // A test may have taken the owner's rights away to provoke a failure.
    std::error_code ignored;
    // Must come before remove_all, which needs to list the folder and unlink its entries; the
    // error code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
    std::string full = path(name);
    write_file(full, bytes);
    return full;
}

void write_file(const std::string& name, std::string_view bytes) {
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    // A missing file and an empty one both give an empty string.
    all << in.rdbuf();
    return all.str();
}

int count_entries(const std::string& folder) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                          std::filesystem::directory_iterator()));
}

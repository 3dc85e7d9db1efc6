#pragma once
// The zip archive of an EPUB, ODT or DOCX file (or a zipped FB2), read with bounds: an entry
// is read only up to what it may unpack to, and all entries together only up to a total, so a
// zip bomb or an archive of archives costs bounded memory and time. Nothing inside an entry
// is ever opened as an archive again.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr std::uint64_t max_archive_entry_bytes = 64u << 20;
inline constexpr std::uint64_t max_archive_read_bytes = 256u << 20;
inline constexpr std::int64_t max_archive_entries = 100000;

struct BookArchive {
    BookArchive() = default;
    BookArchive(const BookArchive&) = delete;
    BookArchive& operator=(const BookArchive&) = delete;
    ~BookArchive();

    zip_t* zip = nullptr;
    std::uint64_t bytes_read = 0;  // unpacked so far, over every entry
};

// Receives an entry's bytes piece by piece; false stops the reading.
using ArchiveFeed = std::function<bool(const char* bytes, std::size_t length)>;

// False with the reason when path is no zip archive that can be read.
bool open_book_archive(BookArchive& archive, const std::string& path, std::string& error);
bool archive_has_entry(const BookArchive& archive, const std::string& name);
// The names of the archive's entries, in its order.
std::vector<std::string> archive_entry_names(const BookArchive& archive);
// The entry's bytes, whole; false with the reason when it is missing, damaged or too large.
bool read_archive_entry(BookArchive& archive, const std::string& name, std::string& bytes,
                        std::string& error);
// The entry's bytes in pieces, as it unpacks; false with the reason as above, or when feed
// stopped it (error then empty).
bool feed_archive_entry(BookArchive& archive, const std::string& name, const ArchiveFeed& feed,
                        std::string& error);

// The entry that href names from the entry base (a folder inside the archive, "" or ending in
// '/'): percent escapes decoded, "." and ".." resolved, any "#fragment" dropped.
std::string archive_entry_path(const std::string& base, const std::string& href);

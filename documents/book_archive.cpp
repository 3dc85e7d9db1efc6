/*
 * Reads books packed as zip archives through libzip, with limits on the number of entries, the
 * size of one entry and the total unpacked. An archive has to be opened successfully before its
 * entries are listed, looked up or read. Entries are unpacked piece by piece into a callback, and
 * reading one into a string goes the same way. The running total is kept in the archive object, so
 * its limit spans all reads from it. Turning a link into an entry name works on text alone and
 * does not check that the entry exists.
 */
#include "documents/book_archive.h"

namespace {

constexpr std::size_t piece_size = 64 * 1024;

// The shift drops the remainder, so sizes are rounded down to whole MiB.
std::string size_text(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A percent sign without two hex digits after it stays as it is: "a%20b" becomes "a b", while
// "50%" is unchanged.
std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && hex_digit(text[at + 1]) >= 0 &&
            hex_digit(text[at + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[at + 1]) * 16 + hex_digit(text[at + 2]));
            // Skips the two digits; the loop's own step then passes the percent sign.
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

}  // namespace

// The handle is null after a failed open. Discarding closes the archive without writing anything
// back.
BookArchive::~BookArchive() {
    if (zip != nullptr) {
        zip_discard(zip);
    }
}

bool open_book_archive(BookArchive& archive, const std::string& path, std::string& error) {
    int code = 0;
    archive.zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive.zip == nullptr) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        error = std::string("it is no zip archive that can be read (") +
                zip_error_strerror(&reason) + ")";
        zip_error_fini(&reason);
        return false;
    }
    // On this failure the handle stays in the archive object, and the destructor releases it.
    if (zip_get_num_entries(archive.zip, 0) > max_archive_entries) {
        error = "its archive holds more than " + std::to_string(max_archive_entries) + " entries";
        return false;
    }
    return true;
}

bool archive_has_entry(const BookArchive& archive, const std::string& name) {
    return zip_name_locate(archive.zip, name.c_str(), 0) >= 0;
}

// Entries whose name cannot be had are skipped, so a place in the list need not be the entry's
// index in the archive.
std::vector<std::string> archive_entry_names(const BookArchive& archive) {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    for (zip_int64_t k = 0; k < count; ++k) {
        const char* name = zip_get_name(archive.zip, static_cast<zip_uint64_t>(k), 0);
        if (name != nullptr) {
            names.emplace_back(name);
        }
    }
    return names;
}

// The callback gets the pieces in order and may already have taken some when a later one fails.
// When the callback itself returns false, the result is false and error is left untouched, so a
// reason has to come from the callback.
bool feed_archive_entry(BookArchive& archive, const std::string& name, const ArchiveFeed& feed,
                        std::string& error) {
    zip_stat_t status;
    zip_stat_init(&status);
    const zip_int64_t index = zip_name_locate(archive.zip, name.c_str(), 0);
    if (index < 0 ||
        zip_stat_index(archive.zip, static_cast<zip_uint64_t>(index), 0, &status) != 0) {
        error = "its archive lacks \"" + name + "\"";
        return false;
    }
    // The recorded size allows a refusal before anything is unpacked. It may be absent or untrue,
    // so the loop below counts the real bytes as well.
    const bool sized = (status.valid & ZIP_STAT_SIZE) != 0;
    if (sized && status.size > max_archive_entry_bytes) {
        error = "\"" + name + "\" unpacks to more than " + size_text(max_archive_entry_bytes);
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive.zip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        error = "\"" + name + "\" cannot be unpacked (" + zip_strerror(archive.zip) + ")";
        return false;
    }
    char piece[piece_size];
    std::uint64_t entry_bytes = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, piece, sizeof piece);
        if (got < 0) {
            error = "\"" + name + "\" is damaged (" + zip_file_strerror(file) + ")";
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        // Both counts are raised and checked before the piece is handed on, so the piece that
        // crosses a limit never reaches the callback. Reaching a limit exactly is still allowed.
        entry_bytes += static_cast<std::uint64_t>(got);
        archive.bytes_read += static_cast<std::uint64_t>(got);
        if (entry_bytes > max_archive_entry_bytes) {
            error = "\"" + name + "\" unpacks to more than " + size_text(max_archive_entry_bytes);
            ok = false;
            break;
        }
        if (archive.bytes_read > max_archive_read_bytes) {
            error = "its archive unpacks to more than " + size_text(max_archive_read_bytes);
            ok = false;
            break;
        }
        if (!feed(piece, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    // Every way out of the loop leads here, so the entry is closed after failures too.
    zip_fclose(file);
    return ok;
}

// The string is emptied first, but after a failure it can hold the part that was unpacked until
// then.
bool read_archive_entry(BookArchive& archive, const std::string& name, std::string& bytes,
                        std::string& error) {
    bytes.clear();
    return feed_archive_entry(
        archive, name,
        [&](const char* piece, std::size_t length) {
            bytes.append(piece, length);
            return true;
        },
        error);
}

// The base is joined on directly, so it has to be empty or end in a slash. With base "text/ch/"
// and href "../img/a%20b.png#top" the parts are text, ch, .., img and "a b.png", which gives
// "text/img/a b.png".
std::string archive_entry_path(const std::string& base, const std::string& href) {
    // The fragment is cut before decoding, so an encoded "%23" stays in the name as a number sign.
    std::string relative = href.substr(0, href.find('#'));
    relative = percent_decoded(relative);
    std::vector<std::string> parts;
    // A leading slash means the root of the archive, so the base is left out.
    const std::string whole =
        relative.empty() || relative[0] != '/' ? base + relative : relative.substr(1);
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t slash = whole.find('/', start);
        if (slash == std::string::npos) {
            slash = whole.size();
        }
        const std::string part = whole.substr(start, slash - start);
        // Going up from the top is ignored, so "../../a" gives "a" and no result starts with "..".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // After the last part this moves past the end of the text, which stops the loop.
        start = slash + 1;
    }
    std::string path;
    for (const std::string& part : parts) {
        path += (path.empty() ? "" : "/") + part;
    }
    return path;
}

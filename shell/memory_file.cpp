/*
 * Keeps the window rectangle, the document path and the text code in a small text file and reads
 * them back. Each value has its own fallback, so a partly filled file still gives what it holds.
 * Reading rejects only rectangles far beyond the screen; fit_window_rect is the separate step that
 * makes one showable. The reader and the writer share one layout, so a change to either needs the
 * same change in the other.
 */
#include "shell/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "documents/file_io.h"
#include "platform/file_replacement.h"

namespace {

// unique_ptr does not call its deleter on a null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only upper limits are tested: on a screen 1920 wide an edge at 3840 passes and 3841 does not,
// while negative edges pass and are left to fit_window_rect. The 64-bit limits keep the doubling
// from overflowing.
bool rect_fits_screen(const WindowRect& rect, ScreenSize screen) {
    std::int64_t width_limit = 2 * static_cast<std::int64_t>(screen.width);
    std::int64_t height_limit = 2 * static_cast<std::int64_t>(screen.height);
    return rect.left <= width_limit && rect.right <= width_limit && rect.top <= height_limit &&
           rect.bottom <= height_limit;
}

// Three short lines; anything larger is no memory file of ours.
constexpr std::uint64_t memory_file_limit = 64 * 1024;

}  // namespace

std::string memory_file_path() {
    return xdg_base_folder("XDG_CONFIG_HOME", ".config") + "/kivo/pamet.slv";
}

MemoryFileContents read_memory_file(const std::string& path, ScreenSize screen) {
    MemoryFileContents memory;
    // Only a regular file is read: a FIFO put in its place would block the start for ever.
    std::string bytes;
    if (!read_regular_file(path, memory_file_limit, bytes)) {
        return memory;
    }
    // Set before the empty-file return below, so an empty file gives 0 where an unreadable one
    // keeps the default 1251.
    memory.text_code = 0;
    // The stream reads straight from bytes, which is declared earlier and so outlives it.
    File file(bytes.empty() ? nullptr : ::fmemopen(bytes.data(), bytes.size(), "r"));
    if (!file) {
        return memory;
    }

    WindowRect rect;
    // The white space at the end of the format swallows the line break, leaving the stream at the
    // path's first character. Scanning into a local keeps a half-read rectangle out of the result.
    int scanned =
        std::fscanf(file.get(), "%d %d %d %d \n", &rect.left, &rect.top, &rect.right, &rect.bottom);
    if (scanned == 4 && rect_fits_screen(rect, screen)) {
        memory.rect = rect;
    }

    int stored = 0;
    while (stored < memory_path_limit) {
        int c = std::fgetc(file.get());
        if (c == EOF || c == '#') {
            break;
        }
        memory.last_document_path[stored++] = static_cast<char>(c);
    }
    memory.last_document_path[stored] = '\0';

    int code = 0;
    // %d skips leading white space, which takes it over the line break after '#'.
    if (std::fscanf(file.get(), "%d", &code) == 1) {
        memory.text_code = code;
    }
    return memory;
}

namespace {

// One side: its length kept within the screen, its start moved so that it ends on it.
void fit_span(std::int32_t& start, std::int32_t& end, std::int32_t screen_length,
              std::int32_t default_length, std::int32_t minimum) {
    // Taken in 64 bits because the difference of two 32-bit edges can overflow. Reversed edges
    // give a negative length and so take the default.
    std::int64_t length = static_cast<std::int64_t>(end) - start;
    if (length < minimum) {
        length = default_length;
    }
    // The inner min keeps the bounds in order on a screen smaller than the minimum, as clamp
    // requires. With a minimum below 600, a span of 1800 to 2400 on a length of 1920 keeps its 600
    // and moves to 1320 to 1920.
    length = std::clamp<std::int64_t>(length, std::min(minimum, screen_length), screen_length);
    std::int64_t first = std::clamp<std::int64_t>(start, 0, screen_length - length);
    start = static_cast<std::int32_t>(first);
    end = static_cast<std::int32_t>(first + length);
}

}  // namespace

WindowRect fit_window_rect(const WindowRect& rect, ScreenSize screen) {
    WindowRect fitted = rect;
    if (screen.width <= 0 || screen.height <= 0) {
        return fitted;  // no screen known: the window system places it
    }
    fit_span(fitted.left, fitted.right, screen.width,
             default_window_rect.right - default_window_rect.left, minimum_window_width);
    fit_span(fitted.top, fitted.bottom, screen.height,
             default_window_rect.bottom - default_window_rect.top, minimum_window_height);
    return fitted;
}

bool write_memory_file(const std::string& path, const WindowRect& rect, const char* current_path,
                       std::int32_t text_code) {
    // A folder that cannot be created is not reported here; the write below fails and its result
    // tells.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The '#' ends the path, so a null or empty path leaves a line with '#' alone and reads back
    // as empty.
    std::string text = std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                       std::to_string(rect.right) + " " + std::to_string(rect.bottom) + "\n" +
                       (current_path != nullptr ? current_path : "") + "#\n" +
                       std::to_string(text_code);
    return replace_file_with(path, text);
}

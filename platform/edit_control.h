#pragma once
// The plain-text editor that holds the document.
//
// Every position and length is an offset in the Windows-1251 byte image of the text: one byte
// per character, a line end as it came (CR LF two bytes, LF or a lone CR one). Text given to
// the control and streamed out again without edits comes back byte for byte. Requests for a
// range, a line or the selection never copy or convert the whole text.
//
// The control keeps every character, also those Windows-1251 lacks: such a character stands in
// the byte image as one '?', so positions still match the text one to one, while the text as a
// whole can be streamed out in UTF-8 with the character itself. A line end typed or pasted
// takes the style of the first line end of the text last set (CR LF when it had none).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::int32_t edit_text_limit = 10'500'000;

// Receives the text in consecutive chunks; returns true to go on, false to stop.
using EditChunkSink = std::function<bool(const char* bytes, std::int32_t count)>;
inline constexpr std::int32_t edit_stream_chunk_size = 4096;

struct EditSelection {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// A font for the whole editor; face is Windows-1251.
struct EditFont {
    char face[32] = {};
    std::int32_t point_size = 10;
    std::int32_t weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

class EditControl {
public:
    virtual ~EditControl() = default;

    // Replaces the whole text (zero-terminated bytes or none to empty it); false when the text
    // is longer than the text limit, which leaves the control as it was.
    virtual bool set_text(const char* text) = 0;
    // The same from UTF-8 bytes (no byte-order mark); the limit counts characters.
    virtual bool set_unicode_text(std::string_view utf8) = 0;
    virtual std::int32_t text_length() const = 0;
    // Copies at most size - 1 bytes of the text and a zero byte; returns the bytes copied.
    virtual std::int32_t copy_text(char* buffer, std::int32_t size) const = 0;
    // The selected text, as copy_text does; 0 when nothing is selected.
    virtual std::int32_t copy_selected_text(char* buffer, std::int32_t size) const = 0;
    // The bytes of [start, end) clamped to the text, then a zero byte, cut to fit size.
    virtual std::int32_t text_range(std::int32_t start, std::int32_t end, char* buffer,
                                    std::int32_t size) const = 0;
    // Delivers the text in chunks of edit_stream_chunk_size; returns the bytes of the chunks
    // the sink took before it stopped.
    virtual std::int32_t stream_out(const EditChunkSink& sink) const = 0;
    // The same in UTF-8, every character as it was typed, pasted or read, in pieces of up to
    // 64 KiB that never cut a character.
    virtual std::int32_t stream_out_utf8(const EditChunkSink& sink) const = 0;
    // How many characters of the text Windows-1251 cannot store (each '?' in the byte image).
    virtual std::int32_t unstorable_count() const = 0;
    // bytes hold the text from position start on, as copy_text gives it: every placeholder of
    // a character Windows-1251 lacks becomes the byte the speech reads for it (speech_byte in
    // platform/cp1251.h): a written stress mark for an accent, и for ѝ, else a space, which
    // is spoken as a pause rather than as the question mark the placeholder is. Controls that
    // keep no such characters have nothing to change.
    virtual void blank_unstorable(std::string& bytes, std::int32_t start) const {
        static_cast<void>(bytes);
        static_cast<void>(start);
    }
    virtual void set_text_limit(std::int32_t characters) = 0;

    // Whether the text differs from the one last set: an edit sets it, set_text clears it, and
    // undoing every edit since clears it again.
    virtual bool modified() const = 0;
    virtual void set_modified(bool modified) = 0;

    virtual EditSelection selection() const = 0;
    virtual void set_selection(std::int32_t start, std::int32_t end) = 0;
    // From now on the selection stays visible while the control has no focus.
    virtual void keep_selection_visible() = 0;
    // Where the caret stands: the end of the selection that moves.
    virtual std::int32_t caret() const = 0;

    // Marks [start, end) with a highlight that is not the selection, and scrolls it into view;
    // the selection, the caret and typing are left as they are. An empty range removes it, and
    // so does every edit of the text.
    virtual void set_highlight(std::int32_t start, std::int32_t end) = 0;
    // The highlighted range; empty when there is none.
    virtual EditSelection highlight() const = 0;
    // Grows with every edit of the text, set_text included.
    virtual std::uint32_t edit_count() const = 0;

    virtual std::int32_t line_count() const = 0;
    // The line that holds a position (positions past the end give the last line).
    virtual std::int32_t line_from_position(std::int32_t position) const = 0;
    // Where a line begins; -1 for a line that does not exist.
    virtual std::int32_t line_start(std::int32_t line) const = 0;
    virtual std::int32_t first_visible_line() const = 0;
    virtual void scroll_by(std::int32_t characters, std::int32_t lines) = 0;

    virtual void undo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;

    virtual void use_system_fixed_font() = 0;
    virtual void set_font(const EditFont& font) = 0;
    virtual EditFont current_font() const = 0;
    virtual void set_left_margin(std::int32_t pixels) = 0;
    virtual void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void focus() = 0;
    virtual void repaint_now() = 0;
    // The name a screen reader gives the text area (Windows-1251).
    virtual void set_name(const char* name) = 0;
    // The text drawn steps sizes larger (negative: smaller) than the font chosen; 0 is the
    // font's own size. The font's size and what set_font and current_font say stay as they are.
    virtual void set_zoom(std::int32_t steps) = 0;
    // Long lines broken at the window's edge (at word ends where they can be), or one screen
    // line each with horizontal scrolling. Only the view changes: text, positions and lines
    // stay as they are.
    virtual void set_word_wrap(bool on) = 0;
};

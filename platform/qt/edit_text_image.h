#pragma once
// The Windows-1251 byte image behind the edit widget. The widget holds the text as Unicode with
// one character per byte and one paragraph break per line end; the image keeps the bytes
// themselves, so line ends keep their style (CR LF, LF or a lone CR). Positions convert between
// the two through the list of CR LF breaks, the only line ends of two bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EditTextImage {
public:
    // Takes zero-terminated bytes (the first zero ends them) and returns the widget's text,
    // '\n' for every line end.
    std::u16string set(std::string_view bytes);

    const std::string& bytes() const { return bytes_; }
    std::int32_t byte_count() const { return static_cast<std::int32_t>(bytes_.size()); }
    // Characters in the widget, paragraph breaks counted once.
    std::int32_t char_count() const {
        return byte_count() - static_cast<std::int32_t>(crlf_breaks_.size());
    }

    std::int32_t byte_from_char(std::int32_t char_position) const;
    // A position between the CR and the LF of a break maps to the break.
    std::int32_t char_from_byte(std::int32_t byte_position) const;

    // The widget replaced `removed` characters at char_position by `added` (UTF-16 units,
    // U+2029 or '\n' for a paragraph break). New breaks take the typed style.
    void replace(std::int32_t char_position, std::int32_t removed, std::u16string_view added);

private:
    void keep_lone_cr_apart(std::int32_t junction);

    std::string bytes_;
    std::vector<std::int32_t> crlf_breaks_;  // character positions, ascending
    bool typed_crlf_ = true;
};

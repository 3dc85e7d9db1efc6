#pragma once
// The Windows-1251 byte image behind the edit widget, one byte per character, and what the
// widget holds beyond it.
//
// The widget holds the text as UTF-16 with one paragraph break per line end; the image keeps
// the bytes, so line ends keep their style (CR LF, LF or a lone CR). A character that
// Windows-1251 lacks (Ω, an emoji, a combining accent) stands in the image as one '?' while the
// image remembers the character itself among its foreign characters, so the whole text can be
// given back as UTF-8. Positions convert between the widget and the image through two sorted
// lists: the CR LF breaks (one widget unit, two bytes) and the surrogate pairs (two widget
// units, one byte).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char placeholder_byte = '?';

class EditTextImage {
public:
    // Takes Windows-1251 bytes (the first zero ends them) and returns the widget's text, '\n'
    // for every line end.
    std::u16string set(std::string_view bytes);
    // The same from UTF-8; a malformed byte stands for U+FFFD.
    std::u16string set_utf8(std::string_view utf8);

    const std::string& bytes() const { return bytes_; }
    std::int32_t byte_count() const { return static_cast<std::int32_t>(bytes_.size()); }
    // UTF-16 units in the widget, paragraph breaks counted once.
    std::int32_t char_count() const {
        return byte_count() - static_cast<std::int32_t>(crlf_breaks_.size()) +
               static_cast<std::int32_t>(surrogate_pairs_.size());
    }
    // Characters that Windows-1251 cannot store.
    std::int32_t foreign_count() const { return static_cast<std::int32_t>(foreign_.size()); }
    // bytes hold the image from byte position start on: each foreign character's placeholder
    // among them becomes a space.
    void blank_foreign(std::string& bytes, std::int32_t start) const;
    // The whole text in UTF-8, every character and line end as the image holds it.
    std::string utf8() const;
    // The same in consecutive pieces of at most utf8_piece_size bytes, each ending between two
    // characters; false when take stopped it by returning false. Large pieces keep a 10 MB
    // save within reach of a Windows-1251 one.
    static constexpr std::size_t utf8_piece_size = 65536;
    bool utf8_pieces(const std::function<bool(std::string_view)>& take) const;

    std::int32_t byte_from_char(std::int32_t char_position) const;
    // A position between the CR and the LF of a break maps to the break, one inside a
    // surrogate pair to the pair.
    std::int32_t char_from_byte(std::int32_t byte_position) const;

    // The widget replaced `removed` units at char_position by `added` (U+2029 or '\n' for a
    // paragraph break). New breaks take the typed style.
    void replace(std::int32_t char_position, std::int32_t removed, std::u16string_view added);

    struct Foreign {
        std::int32_t position;  // in widget units
        char32_t code_point;
    };

private:
    void clear();
    template <typename Decode>
    std::u16string fill(std::string_view bytes, Decode decode);
    void keep_lone_cr_apart(std::int32_t junction);

    std::string bytes_;
    std::vector<std::int32_t> crlf_breaks_;      // widget positions, ascending
    std::vector<std::int32_t> surrogate_pairs_;  // widget positions of their first unit
    std::vector<Foreign> foreign_;               // ascending by position
    bool typed_crlf_ = true;
};

#pragma once
// The dialog templates: the typed message (503), the version dialog (506) and the search
// dialog (600). Places and sizes are dialog units of the dialog's own
// font; texts are UTF-8, the source form (the shell hands them to the platform in
// Windows-1251).

#include <cstdint>
#include <span>

enum class DialogItemClass : std::uint8_t { static_text, icon, button, edit };

// Style bits of dialogs and their items.
namespace dialog_style {
inline constexpr std::uint32_t popup = 1u << 0;
inline constexpr std::uint32_t visible = 1u << 1;
inline constexpr std::uint32_t caption = 1u << 2;
inline constexpr std::uint32_t system_menu = 1u << 3;
inline constexpr std::uint32_t modal_frame = 1u << 4;
inline constexpr std::uint32_t centered = 1u << 5;  // on the screen's working area
inline constexpr std::uint32_t own_font = 1u << 6;
inline constexpr std::uint32_t child = 1u << 7;
inline constexpr std::uint32_t clip_siblings = 1u << 8;
inline constexpr std::uint32_t border = 1u << 9;
inline constexpr std::uint32_t tab_stop = 1u << 10;
inline constexpr std::uint32_t auto_horizontal_scroll = 1u << 11;
inline constexpr std::uint32_t default_button = 1u << 12;
inline constexpr std::uint32_t text_center = 1u << 13;
inline constexpr std::uint32_t text_left = 1u << 14;  // wraps over several lines
inline constexpr std::uint32_t picture = 1u << 15;    // an icon item's image
}  // namespace dialog_style

inline constexpr std::int32_t dialog_item_no_id = -1;

struct DialogItemTemplate {
    DialogItemClass item_class = DialogItemClass::static_text;
    std::int32_t id = dialog_item_no_id;
    const char* text = "";  // an icon item names its icon resource here
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t style = 0;
};

struct DialogTemplate {
    std::uint16_t id = 0;
    const char* title = "";
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t style = 0;
    const char* font_face = "";
    std::int32_t font_points = 0;
    std::span<const DialogItemTemplate> items;
};

inline constexpr std::uint16_t typed_message_template = 503;
inline constexpr std::uint16_t version_template = 506;
inline constexpr std::uint16_t search_template = 600;

// Item IDs. Buttons 1 and 2 are the ones Enter and Escape stand for (platform/template_dialog.h).
inline constexpr std::int32_t ok_button = 1;
inline constexpr std::int32_t end_button = 2;
inline constexpr std::int32_t search_again_button = 6;
inline constexpr std::int32_t typed_text_item = 501;
inline constexpr std::int32_t search_field_item = 601;

extern const DialogTemplate typed_message_dialog;
extern const DialogTemplate version_dialog;
extern const DialogTemplate search_dialog;

// The template with this id; nullptr when there is none.
const DialogTemplate* find_dialog_template(std::uint16_t id);

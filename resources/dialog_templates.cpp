#include "resources/dialog_templates.h"

namespace {

using namespace dialog_style;

constexpr std::uint32_t modal_dialog =
    popup | visible | caption | system_menu | modal_frame | centered | own_font;
constexpr std::uint32_t plain_button = child | visible | tab_stop;

constexpr DialogItemTemplate items_503[] = {
    {DialogItemClass::static_text, 501, " ", 8, 6, 122, 15, child | visible | text_center},
    {DialogItemClass::button, 1, "&Разбрах", 51, 24, 37, 11, plain_button},
};

constexpr DialogItemTemplate items_506[] = {
    {DialogItemClass::icon, dialog_item_no_id, "Icon1", 8, 1, 28, 28, child | visible | picture},
    {DialogItemClass::static_text, 501, "", 31, 4, 124, 67, child | visible | text_left},
    {DialogItemClass::button, 1, "&Разбрах", 64, 75, 45, 13, plain_button},
};

constexpr DialogItemTemplate items_600[] = {
    {DialogItemClass::edit, 601, " ", 5, 4, 100, 11,
     child | visible | clip_siblings | border | tab_stop | auto_horizontal_scroll},
    {DialogItemClass::button, 6, "&Пак", 108, 4, 30, 11, plain_button | default_button},
    {DialogItemClass::button, 2, "&Край", 138, 4, 30, 11, plain_button},
};

}  // namespace

const DialogTemplate dialog_503 = {typed_message_template, " ", 20,       0, 140, 39, modal_dialog,
                                   "MS Sans Serif",        10,  items_503};
const DialogTemplate dialog_506 = {version_template, " ", 20,       0, 169, 95, modal_dialog,
                                   "MS Sans Serif",  10,  items_506};
const DialogTemplate dialog_600 = {search_template, "Търсач",        25, 0,        173, 19,
                                   modal_dialog,    "MS Sans Serif", 10, items_600};

const DialogTemplate* find_dialog_template(std::uint16_t id) {
    for (const DialogTemplate* candidate : {&dialog_503, &dialog_506, &dialog_600}) {
        if (candidate->id == id) {
            return candidate;
        }
    }
    return nullptr;
}

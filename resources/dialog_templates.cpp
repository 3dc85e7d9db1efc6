/*
 * Describes three dialogs as constant tables and finds one by its number. Each record reaches its
 * items through a span over an array in the unnamed namespace; these arrays have static storage,
 * so the spans stay valid for the whole run. Nothing here opens a dialog.
 */
#include "resources/dialog_templates.h"

namespace {

using namespace dialog_style;

constexpr std::uint32_t modal_dialog =
    popup | visible | caption | system_menu | modal_frame | centered | own_font;
constexpr std::uint32_t plain_button = child | visible | tab_stop;

constexpr DialogItemTemplate typed_message_items[] = {
    {DialogItemClass::static_text, typed_text_item, " ", 8, 6, 122, 15,
     child | visible | text_center},
    {DialogItemClass::button, ok_button, "&Разбрах", 51, 24, 37, 11, plain_button},
};

constexpr DialogItemTemplate version_items[] = {
    {DialogItemClass::icon, dialog_item_no_id, "Icon1", 8, 1, 28, 28, child | visible | picture},
    {DialogItemClass::static_text, typed_text_item, "", 31, 4, 124, 67,
     child | visible | text_left},
    {DialogItemClass::button, ok_button, "&Разбрах", 64, 75, 45, 13, plain_button},
};

// The items form one row inside the dialog's width of 173: the field ends at 105, the first button
// runs from 108 to 138 and the second from 138 to 168.
constexpr DialogItemTemplate search_items[] = {
    {DialogItemClass::edit, search_field_item, " ", 5, 4, 100, 11,
     child | visible | clip_siblings | border | tab_stop | auto_horizontal_scroll},
    {DialogItemClass::button, search_again_button, "&Пак", 108, 4, 30, 11,
     plain_button | default_button},
    {DialogItemClass::button, end_button, "&Край", 138, 4, 30, 11, plain_button},
};

}  // namespace

const DialogTemplate typed_message_dialog = {
    typed_message_template, " ", 20, 0, 140, 39, modal_dialog, "MS Sans Serif", 10,
    typed_message_items};
const DialogTemplate version_dialog = {
    version_template, " ", 20, 0, 169, 95, modal_dialog, "MS Sans Serif", 10, version_items};
const DialogTemplate search_dialog = {search_template, "Търсач",        25, 0,           173, 19,
                                      modal_dialog,    "MS Sans Serif", 10, search_items};

const DialogTemplate* find_dialog_template(std::uint16_t id) {
    // A new template must be added to this list too, or its number yields nullptr. The list is
    // temporary, but the pointer returned refers to a namespace-scope record.
    for (const DialogTemplate* candidate :
         {&typed_message_dialog, &version_dialog, &search_dialog}) {
        if (candidate->id == id) {
            return candidate;
        }
    }
    return nullptr;
}

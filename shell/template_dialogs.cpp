/*
 * Turns a dialog template of the program's resources into the layout the platform's dialog runner
 * takes, and runs it. The template is looked up by its ID, its measures are copied as they stand,
 * its UTF-8 strings become Windows-1251, and each item's class and style bits are folded into one
 * kind of control.
 */
#include "shell/template_dialogs.h"

#include <utility>

#include "platform/cp1251.h"

// Dialog procedures that test for ok_button and end_button would miss Enter and Escape if these
// numbers parted, so the build stops instead.
static_assert(ok_button == dialog_enter_command && end_button == dialog_escape_command);

namespace {

DialogControlKind control_kind(const DialogItemTemplate& item) {
    switch (item.item_class) {
        case DialogItemClass::static_text:
            return (item.style & dialog_style::text_center) ? DialogControlKind::centered_text
                                                            : DialogControlKind::wrapping_text;
        case DialogItemClass::icon:
            return DialogControlKind::icon;
        case DialogItemClass::button:
            return (item.style & dialog_style::default_button)
                       ? DialogControlKind::default_push_button
                       : DialogControlKind::push_button;
        case DialogItemClass::edit:
            return DialogControlKind::edit_field;
    }
    // Taken when no case above matches; the switch has no default, so a compiler can warn about a
    // class that was left out.
    return DialogControlKind::centered_text;
}

}  // namespace

DialogLayout dialog_layout(const DialogTemplate& dialog_template) {
    DialogLayout layout;
    layout.title = utf8_to_cp1251(dialog_template.title);
    layout.width = dialog_template.width;
    layout.height = dialog_template.height;
    layout.font_face = utf8_to_cp1251(dialog_template.font_face);
    layout.font_points = dialog_template.font_points;
    for (const DialogItemTemplate& item : dialog_template.items) {
        DialogControl control;
        control.kind = control_kind(item);
        control.id = item.id;
        control.text = utf8_to_cp1251(item.text);
        control.x = item.x;
        control.y = item.y;
        control.width = item.width;
        control.height = item.height;
        control.tab_stop = (item.style & dialog_style::tab_stop) != 0;
        control.border = (item.style & dialog_style::border) != 0;
        layout.controls.push_back(control);
    }
    return layout;
}

std::int32_t run_template_dialog(MainWindow* owner, std::uint16_t template_id,
                                 DialogProcedure procedure) {
    const DialogTemplate* dialog_template = find_dialog_template(template_id);
    if (dialog_template == nullptr) {
        // No dialog has been opened here, and the procedure is not called.
        return -1;
    }
    return run_dialog(owner, dialog_layout(*dialog_template), std::move(procedure));
}

#include "shell/menu_bar.h"

#include "documents/document_state.h"
#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "resources/accelerators.h"
#include "resources/command_ids.h"
#include "resources/main_menu.h"

void build_menu_bar(MainWindow& window) {
    for (const MenuPopup& popup : main_menu) {
        window.append_menu_popup(utf8_to_cp1251(popup.label).c_str());
        for (const MenuItem& item : popup.items) {
            if (item.command == menu_separator) {
                window.append_menu_separator();
            } else {
                window.append_menu_item(item.command, utf8_to_cp1251(item.text).c_str());
            }
        }
    }
}

void build_accelerators(MainWindow& window) {
    for (const Accelerator& accelerator : accelerators) {
        window.add_accelerator(accelerator.key, accelerator.command);
    }
    for (const Accelerator& accelerator : shift_accelerators) {
        window.add_shift_accelerator(accelerator.key, accelerator.command);
    }
}

void insert_last_document_entry(MainWindow& window, const char* path) {
    if (!is_placeholder_path(path)) {
        window.insert_menu_item(command_id::exit, command_id::last_document, path);
    }
}

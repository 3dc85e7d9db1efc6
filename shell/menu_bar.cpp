/*
 * Fills the window's menu bar, context menu and accelerators from the resource tables, turning
 * UTF-8 labels into cp1251 on the way. build_menu_bar lays out the items, and use_key_scheme later
 * changes the keys they show together with the accelerators, so that the two agree.
 */
#include "shell/menu_bar.h"

#include <string>

#include "documents/document_state.h"
#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "resources/accelerators.h"
#include "resources/command_ids.h"
#include "resources/commands.h"
#include "resources/main_menu.h"

void build_menu_bar(MainWindow& window) {
    for (const MenuPopup& popup : main_menu) {
        window.append_menu_popup(utf8_to_cp1251(popup.label).c_str());
        // The item calls name no popup, so order alone ties entries to the popup appended just
        // before them.
        for (const MenuEntry& entry : menu_entries(popup.popup)) {
            if (entry.command == menu_separator) {
                window.append_menu_separator();
            } else {
                window.append_menu_item(entry.command, utf8_to_cp1251(entry.label).c_str(),
                                        entry.key.c_str());
            }
        }
    }
    for (std::uint16_t command : context_menu_commands()) {
        if (command == menu_separator) {
            window.append_context_menu_separator();
        } else {
            window.append_context_menu_item(command);
        }
    }
}

void build_accelerators(MainWindow& window, KeyScheme scheme) {
    for (const Accelerator& accelerator : accelerators(scheme)) {
        // Escape and F3 are matched by key before shift is looked at, so a shift flag on either
        // makes no difference here.
        if (accelerator.key == escape_key) {
            window.add_escape_accelerator(accelerator.command);
        } else if (accelerator.key == f3_key) {
            window.add_function_key_accelerator(3, accelerator.command);
        } else if (accelerator.shift) {
            window.add_shift_accelerator(accelerator.key, accelerator.command);
        } else {
            window.add_accelerator(accelerator.key, accelerator.command);
        }
    }
}

void use_key_scheme(MainWindow& window, KeyScheme scheme) {
    // build_accelerators only adds, so without this the previous scheme's keys would stay in force
    // beside the new ones.
    window.clear_accelerators();
    for (const Command& command : commands()) {
        if (command.id != menu_separator) {
            window.set_menu_item_key(command.id, key_hint(command, scheme).c_str());
        }
    }
    build_accelerators(window, scheme);
    window.set_menu_item_checked(common_keys_command, scheme == KeyScheme::common);
}

// path must be a valid zero-terminated string, since its first byte is read. An empty path still
// gets its row, which is then hidden.
void insert_last_document_entry(MainWindow& window, const char* path) {
    if (!is_placeholder_path(path)) {
        window.insert_menu_item(command_id::exit, command_id::last_document, path);
        // A first run has no last document: a nameless row would show nothing and be read
        // as nothing, yet the recent documents still stand above it.
        if (path[0] == '\0') {
            window.hide_menu_item(command_id::last_document);
        }
    }
}

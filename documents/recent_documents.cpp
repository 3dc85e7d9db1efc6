/*
 * Ties the slots of recent_list to menu items and reopens documents from them. add_recent_document
 * fills a slot and then relabels or inserts its item; a chosen command is mapped back to the slot,
 * whose path and code go to open_document_as.
 */
#include "documents/recent_documents.h"

#include <cstring>
#include <string>

#include "documents/document_opening.h"
#include "documents/recent_list.h"
#include "platform/gui_globals.h"
#include "platform/main_window.h"

namespace {

// Entries with another code are passed over, such as the 0 of a slot not yet filled.
bool acts_on(TextCode code) {
    return code == kTextCodeCp1251 || code == kTextCodeMik;
}

}  // namespace

void add_recent_document(const char* path) {
    int n = fill_next_recent_slot(recent_list, path, document_state.text_code);
    // Without a main window the slot is still filled; only the menu is left alone.
    if (n < 0 || !main_window) {
        return;
    }
    auto command = static_cast<std::uint16_t>(command_id::first_recent_document + n);
    const char* label = recent_list.recent_slots[n].path;
    // A reused slot keeps one item, showing the path its command now opens.
    if (main_window->set_menu_item_label(command, label) || is_placeholder_path(label)) {
        return;
    }
    // Going before the previous slot's item puts newer documents higher until the ring wraps.
    main_window->insert_menu_item(recent_item_anchor(n), command, label);
}

void open_last_document() {
    if (acts_on(document_state.text_code)) {
        // strnlen keeps the read inside the buffer even if it holds no terminating zero.
        std::string path(last_document_path,
                         strnlen(last_document_path, sizeof last_document_path));
        open_document(path.c_str());
    }
}

void open_recent_document(int command) {
    int n = recent_slot_of_command(command);
    if (n < 0 || !acts_on(recent_list.recent_slots[n].text_code)) {
        return;
    }
    // Each entry reads with the code its document was opened or saved with.
    const RecentSlot& slot = recent_list.recent_slots[n];
    open_document_as(slot.path, slot.text_code);
}

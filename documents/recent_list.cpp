/*
 * Keeps the ring of recent documents and converts between slot numbers and menu commands.
 */
#include "documents/recent_list.h"

#include <cstring>

int fill_next_recent_slot(RecentList& list, std::string_view path, TextCode code) {
    if (path.size() >= kRecentPathBytes || path.find('\0') != std::string_view::npos) {
        return -1;
    }
    int n = list.recent_next;
    // An index outside the ring restarts at slot 0 instead of reaching past the array.
    if (n < 0 || n >= kRecentSlotCount) {
        n = 0;
    }
    RecentSlot& slot = list.recent_slots[n];
    std::memcpy(slot.path, path.data(), path.size());
    slot.path[path.size()] = '\0';
    slot.text_code = code;
    // Slot 10 is followed by slot 0, so a twelfth document replaces the first.
    list.recent_next = n == kRecentSlotCount - 1 ? 0 : n + 1;
    return n;
}

std::uint16_t recent_item_anchor(int slot) {
    return slot == 0 ? command_id::last_document
                     : static_cast<std::uint16_t>(command_id::first_recent_document + slot - 1);
}

int recent_slot_of_command(int command) {
    // Offsets 0 to 10 are slots; 11 gives -1.
    int n = command - command_id::first_recent_document;
    return n >= 0 && n < kRecentSlotCount ? n : -1;
}

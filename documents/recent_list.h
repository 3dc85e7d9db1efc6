#pragma once
// The recent documents of this run: eleven slots filled in ring order, slot n reopened by
// the n-th recent-document command.

#include <cstdint>
#include <string_view>

#include "documents/document_state.h"
#include "resources/command_ids.h"

constexpr int kRecentSlotCount = 11;
constexpr std::size_t kRecentPathBytes = 256;  // with the terminating zero

struct RecentSlot {
    char path[kRecentPathBytes];
    TextCode text_code;
};

struct RecentList {
    RecentSlot recent_slots[kRecentSlotCount] = {};
    std::int32_t recent_next = 0;
};

// Stores the path and code in the next slot and advances the ring. Returns the slot filled,
// or -1 with nothing changed when the path does not fit a slot.
int fill_next_recent_slot(RecentList& list, std::string_view path, TextCode code);
// The item slot n's item goes before: the last-document entry for slot 0, else the slot before.
std::uint16_t recent_item_anchor(int slot);
// The slot a command reopens, or -1 when the command is not a recent-document command.
int recent_slot_of_command(int command);

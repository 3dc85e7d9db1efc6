#pragma once
// Every command of the menu bar and of the keyboard, one row each: its ID, the popup that shows
// it, its label and its key. The menu bar (resources/main_menu.h) and the accelerator table
// (resources/accelerators.h) are both made from these rows; the shell routes the ID.
// The voice settings of "&Настройки", "&Изказ" and "&Други" have a list of their own
// (resources/voice_setting_items.h), beside what each of them stores.

#include <cstdint>
#include <span>

// The popups of the menu bar, in their order.
enum class Popup : std::uint8_t {
    entry,
    search,
    voice,
    settings,
    utterance,
    periods,
    editing,
    font,
    size,
    help,
    author,
};
inline constexpr int popup_count = 11;

struct Command {
    std::uint16_t id = 0;
    Popup menu = Popup::entry;
    const char* label = "";  // UTF-8, '&' before the mnemonic
    // Ctrl plus this key ('A'..'Z', a main-keyboard digit, '+', '-'), or escape_key; 0: none.
    char key = 0;
    bool shift = false;      // Ctrl+Shift plus key instead
    // The edit control's own Ctrl key for the command, which the menu shows instead of key.
    char edit_key = 0;
};

// The key of a row that Escape alone sends, with neither Ctrl nor Shift.
inline constexpr char escape_key = '\x1b';
// The key of a row that F3 alone sends.
inline constexpr char f3_key = '\x03';

// КИВО's own keys, as the design has them, or the keys every Linux editor has.
enum class KeyScheme : std::uint8_t { kivo, common };

struct CommandKey {
    char key = 0;  // as Command::key
    bool shift = false;
    bool operator==(const CommandKey&) const = default;
};

// The command's key in the scheme; the edit control's own keys stay as they are in both.
CommandKey key_in(const Command& command, KeyScheme scheme);

// The command that switches between the two schemes, a check box of "&Настройки".
inline constexpr std::uint16_t common_keys_command = 9310;

// A row with this ID is a separator line of its popup.
inline constexpr std::uint16_t menu_separator = 0;

// In menu order, popup by popup, separators included.
std::span<const Command> commands();

/*
 * Holds the table of menu commands and works out which key each one has in a key scheme.
 * commands() hands out the table in its written order, separators included. key_in goes through
 * scheme_key, which for the common scheme looks first in a list of exceptions and otherwise falls
 * back on the command's own key. The compile-time checks use the same function, so a clash of keys
 * or IDs in the table stops the build.
 */
#include "resources/commands.h"

#include <array>

#include "resources/command_ids.h"

namespace {

using enum Popup;

constexpr Command separator(Popup menu) {
    return {menu_separator, menu};
}

// Ctrl+R and Ctrl+L cut and paste, although the menu shows Ctrl+X and Ctrl+V: those two reach
// the edit control's own keys instead.
constexpr std::array all_commands = {
    Command{command_id::new_document, entry, "&Нов свитък", 'N'},
    separator(entry),
    Command{command_id::open, entry, "&Отвори...", 'O'},
    // The design gave both "Отвори" items the mnemonic О.
    Command{command_id::open_mik, entry, "Отвори &МИК...", 'M'},
    Command{command_id::open_book, entry, "Отвори кни&га...", 'O', true},
    Command{command_id::reload_document, entry, "&Презареди", 'P'},
    Command{command_id::save, entry, "Запи&ши", 'F'},
    Command{command_id::save_as, entry, "Запази &като...", 'K'},
    separator(entry),
    Command{command_id::exit, entry, "И&зход", '1'},

    Command{command_id::search, search, "&Опростен...", 'Q'},
    Command{command_id::search_again, search, "&Пак търси", 'W'},

    Command{command_id::speak, voice, "&Говори", 'G'},
    Command{command_id::stop_speaking, voice, "&Млъкни", 'H'},
    separator(voice),
    Command{command_id::reload_voice, voice, "&Презареди глас"},
    Command{command_id::forward, voice, "&Напред", '0'},
    Command{command_id::back, voice, "Наза&д", '9'},
    // Our own additions, after the design's items.
    separator(voice),
    Command{command_id::stop_speaking_now, voice, "Спри &веднага", escape_key},
    Command{command_id::speak_from_caret, voice, "Говори от &курсора", 'G', true},
    Command{command_id::save_speech, voice, "Запиши &звука...", 'S', true},
    Command{command_id::stop_saving_speech, voice, "&Спри записа", 'H', true},
    Command{command_id::show_stress, voice, "Покажи &ударенията"},

    separator(settings),
    Command{command_id::larger_text, settings, "По-&едър текст", '+'},
    Command{command_id::smaller_text, settings, "По-&дребен текст", '-'},
    Command{command_id::normal_text_size, settings, "&Нормален размер на текста"},
    Command{command_id::word_wrap, settings, "&Пренасяне на редовете"},
    Command{common_keys_command, settings, "&Обичайни клавиши"},

    Command{command_id::undo, editing, "О&тмени", 0, false, 'Z'},
    Command{command_id::cut, editing, "&Режи", 'R', false, 'X'},
    Command{command_id::copy, editing, "&Запомни", 0, false, 'C'},
    Command{command_id::paste, editing, "&Лепи", 'L', false, 'V'},
    Command{command_id::maximize, editing, "&Уголеми", 'E'},
    Command{command_id::minimize, editing, "&Скрий", 'S'},

    Command{command_id::font, font, "&Смени..."},

    Command{command_id::statistics, size, "&Обем на словото...", 'B'},

    Command{command_id::version, help, "Накратко..."},
    Command{command_id::long_help, help, "Надълго..."},
    Command{command_id::synthesis_help, help, "Как да накараме машината да говори като човек?"},

    Command{command_id::resume, author, "Търси работа..."},
};

// One exception to a command's own key. An empty key takes the key away; to leave a key as it was,
// the command must not be listed.
struct CommonKey {
    std::uint16_t id;
    CommandKey key;
};

// The common scheme where it differs from КИВО's: saving, searching and quitting as every
// Linux editor has them, cut and paste on the edit control's own keys alone, no key that
// minimises; the speaking keys stay, but the speech's saving leaves Ctrl+Shift+S to "save as".
constexpr CommonKey common_keys[] = {
    {command_id::save, {'S'}},
    {command_id::save_as, {'S', true}},
    {command_id::exit, {'Q'}},
    {command_id::search, {'F'}},
    {command_id::search_again, {f3_key}},
    {command_id::save_speech, {'E', true}},
    {command_id::cut, {}},
    {command_id::paste, {}},
    {command_id::minimize, {}},
};

// The first match by ID wins, even when its key is empty: in the common scheme cut has no key,
// while speak is not listed and keeps 'G'.
constexpr CommandKey scheme_key(const Command& command, KeyScheme scheme) {
    if (scheme == KeyScheme::common) {
        for (const CommonKey& common : common_keys) {
            if (common.id == command.id) {
                return common.key;
            }
        }
    }
    return {command.key, command.shift};
}

// Compares each pair once, after the scheme is applied. In the common scheme save can take 'S'
// only because minimize gives it up, and search can take 'F' because save has left it.
constexpr bool keys_differ(KeyScheme scheme) {
    for (std::size_t i = 0; i < all_commands.size(); ++i) {
        for (std::size_t j = i + 1; j < all_commands.size(); ++j) {
            const CommandKey a = scheme_key(all_commands[i], scheme);
            // Shift is part of the key, so speak on 'G' and speak_from_caret on 'G' with shift can
            // stand together. Zero means no key, and several commands may have that.
            if (a.key != 0 && a == scheme_key(all_commands[j], scheme)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keys_differ(KeyScheme::kivo), "two commands share a key");

// Separators share one ID, so it alone may repeat. Commands need their own, since scheme_key finds
// exceptions by ID and would give two commands with the same ID the same key.
constexpr bool ids_differ() {
    for (std::size_t i = 0; i < all_commands.size(); ++i) {
        for (std::size_t j = i + 1; j < all_commands.size(); ++j) {
            if (all_commands[i].id != menu_separator && all_commands[i].id == all_commands[j].id) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ids_differ(), "two commands share an ID");
// A key added to the table must be free here too, unless the command is listed in common_keys. 'E'
// with shift, for one, is free in the table but taken here by save_speech.
static_assert(keys_differ(KeyScheme::common), "two commands share a key of the common scheme");

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const Command> commands() {
    return all_commands;
}

CommandKey key_in(const Command& command, KeyScheme scheme) {
    return scheme_key(command, scheme);
}

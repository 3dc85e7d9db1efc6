#pragma once
// Small modal dialogs whose message and title appear as if typed: every tick of the typing
// timer shows two more bytes of each, until both stand whole.

#include <cstdint>

#include "platform/template_dialog.h"

class MainWindow;

struct TypingState {
    char text[256] = {};
    char caption[256] = {};
    std::int32_t text_length = 0;
    std::int32_t caption_length = 0;
    std::int32_t text_shown = 0;     // leading bytes of text the next tick shows
    std::int32_t caption_shown = 0;  // leading bytes of caption the next tick shows
    std::int32_t interval = 0;       // milliseconds
    MainWindow* owner = nullptr;
    Dialog* dialog = nullptr;  // while it is open
};

// Shows text in the typed-text item of dialog template_id (the typed message or the version)
// over owner, with caption as its title, both typed out by owner's timer; returns the
// dialog's result when the user has closed it. Each string is cut to 255 bytes.
std::int32_t show_typed_message(TypingState& state, MainWindow* owner, const char* text,
                                const char* caption, std::uint16_t template_id);

bool typed_message_proc(TypingState& state, Dialog& dialog, const DialogEvent& event);

// A tick of the main window's timer id; only the typing timer is ours.
void typed_message_tick(TypingState& state, std::uint16_t id);

/*
 * Hands the message on to the status bar's own text.
 */
#include "shell/status_messages.h"

#include "platform/status_bar.h"

void show_status(StatusBar* status_bar, const char* text) {
    if (status_bar != nullptr) {
        status_bar->set_text(text);
    }
}

#pragma once
// Modal dialogs of the platform. Texts are Windows-1251. While one is open the main window's
// accelerators do not act.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/edit_control.h"

class MainWindow;

// A warning box with an exclamation icon and an OK button; owner may be nullptr.
void show_message_box(MainWindow* owner, const char* text, const char* caption);

// An information box with the OK button whose text, in UTF-8, can be selected and copied: for
// what Windows-1251 cannot show, such as the accents of stressed words.
void show_text_box(MainWindow* owner, const std::string& utf8_text, const char* caption);

// A question with the buttons "Да", "Не" and "Отказ". Enter answers yes; Esc and the close
// box cancel.
enum class QuestionAnswer : std::uint8_t { yes, no, cancel };
QuestionAnswer ask_question(MainWindow* owner, const char* text, const char* caption);

// One file type of the open and save dialogs: the label shown and the pattern applied, which
// need not agree.
struct FileFilter {
    const char* label = "";
    const char* pattern = "";
};
enum class FileDialogMode : std::uint8_t { open, save_as };
// Where a dialog starts, and the encoding a save dialog offers.
struct FileDialogPlace {
    std::string folder;  // Windows-1251; empty or missing: the working directory, else home
    bool offer_encoding = false;  // save: a choice of Windows-1251 or UTF-8
    bool utf8 = false;            // the encoding chosen at first
};
struct FileDialogChoice {
    std::string path;               // Windows-1251
    std::int32_t filter_index = 1;  // 1-based, the filter chosen at the end
    bool utf8 = false;              // the encoding chosen, when one was offered
};
// The common open or save dialog, proposing no name: open wants an existing file; save asks
// before replacing one. filter_index (1-based) is preselected. Nothing when cancelled.
std::optional<FileDialogChoice> run_platform_file_dialog(MainWindow* owner, FileDialogMode mode,
                                                         std::span<const FileFilter> filters,
                                                         std::int32_t filter_index,
                                                         const FileDialogPlace& place = {});

// The font dialog, opened on the current font; nothing when cancelled.
std::optional<EditFont> choose_font(MainWindow* owner, const EditFont& current);

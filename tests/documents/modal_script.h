#pragma once
// Answers the modal dialogs a command opens, in order, the way a user would: each step gets
// the dialog when it is the active modal window. A step that never comes is a test failure,
// and its dialog is closed so that the test goes on.

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

struct FileDialogSeen {
    bool shown = false;
    bool save_mode = false;
    int preselected_filter = 0;       // 1-based
    std::vector<std::string> labels;  // UTF-8, as the filter list shows them
    std::vector<std::string> patterns_of_chosen;
    std::string folder;                 // where the dialog started, UTF-8
    std::vector<std::string> encodings;  // a save dialog's encoding choice, empty when none
    int preselected_encoding = -1;
};

struct MessageBoxSeen {
    std::string text;  // UTF-8
    std::string caption;
};

// How the question before a text is replaced is answered.
enum class QuestionReply { yes, no, cancel, enter_key, escape_key, close_box };

class ModalScript {
public:
    // Types path into the dialog's name field, chooses the filter (1-based, 0 to keep the
    // preselected one) and accepts.
    ModalScript& choose_file(const std::string& path, int filter, FileDialogSeen* seen = nullptr);
    // The same with the encoding chosen too (0 Windows-1251, 1 UTF-8).
    ModalScript& choose_file_in(const std::string& path, int encoding, FileDialogSeen* seen);
    // Chooses the filter, then cancels.
    ModalScript& cancel_file_dialog(int filter, FileDialogSeen* seen = nullptr);
    ModalScript& press_ok(MessageBoxSeen* seen);
    // The dialog's own question before an existing file is replaced.
    ModalScript& confirm_replacing();
    // The editor's question whether to save the changes ("Да", "Не", "Отказ").
    ModalScript& answer_question(QuestionReply reply, MessageBoxSeen* seen = nullptr);

    // Runs command while the steps answer its dialogs; false when a step did not come.
    bool run(const std::function<void()>& command);

private:
    using Step = std::function<bool(QWidget*)>;
    std::vector<Step> steps_;
};

/*
 * Drives real Qt dialogs from a queue of steps while the command under test blocks in them. The
 * builder methods only store steps; run starts a timer that fires inside the dialog's own event
 * loop and hands the active modal window to the next step. A step returns false when the window is
 * not the kind it expects, and is then tried again; otherwise it notes what it saw and queues the
 * closing action. The pointers to the seen structures are kept in the steps, so they must stay
 * valid until run returns.
 */
#include "tests/documents/modal_script.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Answers from the event loop rather than from the poll, so that a dialog the answer opens
// (the question before replacing a file) is polled for in its turn.
void later(QObject* target, std::function<void()> answer) {
    QMetaObject::invokeMethod(target, std::move(answer), Qt::QueuedConnection);
}

void look_at(QFileDialog& dialog, FileDialogSeen* seen) {
    if (!seen) {
        return;
    }
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    seen->shown = true;
    seen->save_mode = dialog.acceptMode() == QFileDialog::AcceptSave;
    // Turned 1-based to match the filter numbers the steps take; 0 means the dialog has no type
    // list.
    seen->preselected_filter = combo ? combo->currentIndex() + 1 : 0;
    seen->labels.clear();
    for (int i = 0; combo && i < combo->count(); ++i) {
        seen->labels.push_back(combo->itemText(i).toStdString());
    }
    seen->folder = dialog.directory().absolutePath().toStdString();
    seen->encodings.clear();
    // Null in a dialog without an encoding choice, which leaves encodings empty and the
    // preselected index at -1.
    auto* encoding = dialog.findChild<QComboBox*>("kivo_encoding");
    for (int i = 0; encoding && i < encoding->count(); ++i) {
        seen->encodings.push_back(encoding->itemText(i).toStdString());
    }
    seen->preselected_encoding = encoding ? encoding->currentIndex() : -1;
}

void choose_filter(QFileDialog& dialog, int filter, FileDialogSeen* seen) {
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    if (filter > 0 && combo) {
        combo->setCurrentIndex(filter - 1);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // sent by hand for the dialog to apply the filter's patterns.
        emit combo->activated(filter - 1);
    }
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (seen && model) {
        // Read after the filter was chosen, so these are the patterns in force. They are appended,
        // so a structure used for two dialogs holds both sets.
        for (const QString& pattern : model->nameFilters()) {
            seen->patterns_of_chosen.push_back(pattern.toStdString());
        }
    }
}

}  // namespace

ModalScript& ModalScript::choose_file(const std::string& path, int filter, FileDialogSeen* seen) {
    steps_.push_back([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            return false;
        }
        look_at(*dialog, seen);
        choose_filter(*dialog, filter, seen);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        // Called through QDialog because accept is protected in QFileDialog; the call is virtual,
        // so the file dialog's own checks still run.
        later(dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });  // the Open button
        return true;
    });
    return *this;
}

ModalScript& ModalScript::choose_file_in(const std::string& path, int encoding,
                                         FileDialogSeen* seen) {
    steps_.push_back([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A file dialog without the encoding list does not match this step, so it stays pending.
        auto* choice = dialog ? dialog->findChild<QComboBox*>("kivo_encoding") : nullptr;
        if (!choice) {
            return false;
        }
        look_at(*dialog, seen);
        choice->setCurrentIndex(encoding);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        later(dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        return true;
    });
    return *this;
}

ModalScript& ModalScript::cancel_file_dialog(int filter, FileDialogSeen* seen) {
    steps_.push_back([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            return false;
        }
        look_at(*dialog, seen);
        choose_filter(*dialog, filter, seen);
        later(dialog, [dialog] { dialog->reject(); });
        return true;
    });
    return *this;
}

ModalScript& ModalScript::press_ok(MessageBoxSeen* seen) {
    steps_.push_back([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Asking for the Ok button keeps this step from taking a question box that has none.
        if (!box || !box->button(QMessageBox::Ok)) {
            return false;
        }
        seen->text = box->text().toStdString();
        seen->caption = box->windowTitle().toStdString();
        later(box, [box] { box->button(QMessageBox::Ok)->click(); });
        return true;
    });
    return *this;
}

ModalScript& ModalScript::confirm_replacing() {
    // Comes after the step that chose the file: the accept queued there is still running while
    // this box waits for its answer.
    steps_.push_back([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->button(QMessageBox::Yes)) {
            return false;
        }
        later(box, [box] { box->button(QMessageBox::Yes)->click(); });
        return true;
    });
    return *this;
}

ModalScript& ModalScript::answer_question(QuestionReply reply, MessageBoxSeen* seen) {
    steps_.push_back([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The question is told from other boxes by its three buttons.
        if (!box || box->buttons().size() != 3) {
            return false;
        }
        if (seen) {
            seen->text = box->text().toStdString();
            seen->caption = box->windowTitle().toStdString();
        }
        // Looks buttons up by their full label, mnemonic ampersand included. It is copied into the
        // queued action, which runs after this step has returned.
        auto button = [box](const char* text) {
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == QString::fromUtf8(text)) {
                    return candidate;
                }
            }
            return static_cast<QAbstractButton*>(nullptr);
        };
        later(box, [box, reply, button] {
            switch (reply) {
                case QuestionReply::yes:
                    button("&Да")->click();
                    break;
                case QuestionReply::no:
                    button("&Не")->click();
                    break;
                case QuestionReply::cancel:
                    button("&Отказ")->click();
                    break;
                case QuestionReply::enter_key:
                    // The key goes to the box and not to a button, so the box's own default and
                    // escape handling is what gets tested.
                    QTest::keyClick(box, Qt::Key_Return);
                    break;
                case QuestionReply::escape_key:
                    QTest::keyClick(box, Qt::Key_Escape);
                    break;
                case QuestionReply::close_box:
                    box->close();
                    break;
            }
        });
        return true;
    });
    return *this;
}

bool ModalScript::run(const std::function<void()>& command) {
    std::size_t next = 0;
    bool all_came = true;
    QElapsedTimer waiting;
    waiting.start();
    QTimer poll;
    poll.setInterval(5);
    // Captures the locals by reference, which holds because the timer is stopped and destroyed
    // before run returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog may be answered only once, even while it is still closing.
        if (!modal || !modal->isVisible() || modal->property("kivo_answered").toBool()) {
            return;
        }
        if (next < steps_.size()) {
            // The mark sits on the dialog itself, so a nested box opened by the answer starts
            // unmarked and can be polled in turn. It is taken back when the step declines.
            modal->setProperty("kivo_answered", true);
            if (steps_[next](modal)) {
                ++next;
                waiting.restart();
                return;
            }
            modal->setProperty("kivo_answered", false);
        }
        // Reached when the step declined or no steps are left. The 20 seconds count from the start
        // or the last answered dialog; closing the dialog lets command return instead of hanging
        // the test.
        if (waiting.elapsed() > 20000) {
            all_came = false;
            modal->close();
        }
    });
    poll.start();
    command();
    poll.stop();
    // Catches steps whose dialog never opened; all_came catches a dialog that no step answered.
    bool every_step = next == steps_.size();
    // Emptied on failure too, so the same object can be scripted again.
    steps_.clear();
    return all_came && every_step;
}

/*
 * Shows the program's message, question, file and font dialogs as modal Qt dialogs, each built on
 * the stack and run with exec, so a caller waits for the answer. Captions, file filters and paths
 * are turned from Windows-1251 bytes to QString on the way in, and a chosen path is turned back on
 * the way out. Leaving the file or font dialog without accepting gives an empty optional, and
 * leaving the question gives its cancel answer. The helpers at the top find the parent widget,
 * build filter entries, pick a starting folder and add the encoding row.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/qt/edit_font.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_text.h"

namespace {

// Gives null for a null owner or one that is not a QtMainWindow; the dialogs then open without a
// parent.
QWidget* widget_of(MainWindow* owner) {
    return dynamic_cast<QtMainWindow*>(owner);
}

// Qt takes a filter's patterns from its last parentheses, so the real pattern is put there and
// the label alone is shown.
QString filter_entry(const FileFilter& filter) {
    // A label "Text (*.txt)" with the pattern "*.txt" becomes "Text (*.txt) (*.txt)", and Qt
    // strips only the last pair when it hides details.
    return qstring_from_cp1251(filter.label) + QStringLiteral(" (") +
           qstring_from_cp1251(filter.pattern) + QStringLiteral(")");
}

// The folder asked for when it exists, else the working directory (the folder the program was
// started from, which it never leaves), else the home folder. Qt would otherwise start in the
// folder it visited last.
QString start_folder(const std::string& folder) {
    for (const QString& candidate :
         {qstring_from_cp1251(folder), QDir::currentPath(), QDir::homePath()}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            return candidate;
        }
    }
    // Reached when no candidate is an existing folder, the home folder included, so the result is
    // not certain to exist.
    return QDir::homePath();
}

// A row "Кодиране:" below the file type, as Qt's own dialog lays out its rows.
QComboBox* add_encoding_choice(QFileDialog& dialog, bool utf8) {
    // The dialog owns the box and deletes it, so the returned pointer must be read before the
    // dialog goes out of scope.
    auto* choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("kivo_encoding"));
    choice->addItems({QStringLiteral("Windows-1251"), QStringLiteral("UTF-8")});
    // The order of the items is a contract: run_platform_file_dialog reads index 1 back as UTF-8.
    choice->setCurrentIndex(utf8 ? 1 : 0);
    auto* label = new QLabel(QStringLiteral("&Кодиране:"), &dialog);
    label->setBuddy(choice);
    // Only Qt's own dialog has this grid, so the native one must be switched off before this runs.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Taken once, before anything is added: in a grid of 4 rows both widgets go to row 4,
        // while asking again after the label would give 5.
        int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(choice, row, 1);
    }
    return choice;
}

}  // namespace

void show_message_box(MainWindow* owner, const char* text, const char* caption) {
    QMessageBox box(QMessageBox::Warning, qstring_from_cp1251(caption != nullptr ? caption : ""),
                    qstring_from_cp1251(text != nullptr ? text : ""), QMessageBox::Ok,
                    widget_of(owner));
    box.exec();
}

void show_text_box(MainWindow* owner, const std::string& utf8_text, const char* caption) {
    QMessageBox box(QMessageBox::Information,
                    qstring_from_cp1251(caption != nullptr ? caption : ""),
                    QString::fromStdString(utf8_text), QMessageBox::Ok, widget_of(owner));
    // Keeps Qt from guessing that text with tags in it is rich text; it is shown character for
    // character.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

QuestionAnswer ask_question(MainWindow* owner, const char* text, const char* caption) {
    // No standard buttons are asked for, so the three added below, with their own captions, are
    // the only ones.
    QMessageBox box(QMessageBox::Question, qstring_from_cp1251(caption != nullptr ? caption : ""),
                    qstring_from_cp1251(text != nullptr ? text : ""), QMessageBox::NoButton,
                    widget_of(owner));
    QPushButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Не"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Отказ"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and closing the window count as a click on this button, so both end as cancel.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) {
        return QuestionAnswer::yes;
    }
    // Whatever is neither yes nor no falls to cancel, the answer that commits to nothing.
    return box.clickedButton() == no ? QuestionAnswer::no : QuestionAnswer::cancel;
}

std::optional<FileDialogChoice> run_platform_file_dialog(MainWindow* owner, FileDialogMode mode,
                                                         std::span<const FileFilter> filters,
                                                         std::int32_t filter_index,
                                                         const FileDialogPlace& place) {
    QFileDialog dialog(widget_of(owner));
    dialog.setDirectory(start_folder(place.folder));
    // The encoding row needs Qt's own widgets and layout, which a native dialog does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Kept in the same order as filters, so one index serves both here and when the chosen filter
    // is looked up.
    QStringList entries;
    for (const FileFilter& filter : filters) {
        entries << filter_entry(filter);
    }
    dialog.setNameFilters(entries);
    // Filter numbers start at 1: 2 selects entries[1]. Zero or a number past the end leaves Qt's
    // own default selected.
    if (filter_index >= 1 && filter_index <= entries.size()) {
        dialog.selectNameFilter(entries[filter_index - 1]);
    }
    if (mode == FileDialogMode::open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Lets the user type the name of a file that does not exist yet, which ExistingFile would
        // refuse.
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    // Stays null unless the mode is save_as and the caller offers an encoding; the result then
    // reports utf8 as false.
    QComboBox* encoding = nullptr;
    if (mode == FileDialogMode::save_as && place.offer_encoding) {
        encoding = add_encoding_choice(dialog, place.utf8);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    FileDialogChoice choice;
    choice.utf8 = encoding != nullptr && encoding->currentIndex() == 1;
    choice.path = cp1251_from_qstring(dialog.selectedFiles().first());
    // With the details hidden, Qt may name the chosen filter by its label alone.
    choice.filter_index = filter_index;
    QString chosen = dialog.selectedNameFilter();
    // Finds the number of the filter in use at the end: a match at i = 1 gives 2. Of two filters
    // with the same label the first wins, and with no match the number passed in stands.
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (chosen == entries[static_cast<qsizetype>(i)] ||
            chosen == qstring_from_cp1251(filters[i].label)) {
            choice.filter_index = static_cast<std::int32_t>(i) + 1;
            break;
        }
    }
    return choice;
}

std::optional<EditFont> choose_font(MainWindow* owner, const EditFont& current) {
    QFontDialog dialog(widget_of(owner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(qfont_of(current));
    // The dialog offers an Apply button that changes nothing; only OK applies the font.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        buttons->addButton(QDialogButtonBox::Apply);
    }
    // The result is kept first, because the owner window is activated again after OK and Cancel
    // alike.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (QWidget* window = widget_of(owner)) {
        window->activateWindow();
    }
    if (!accepted) {
        return std::nullopt;
    }
    return edit_font_of(dialog.selectedFont());
}

/*
 * Opens the editor's modal search dialog with Ctrl+Q and works it by keys and buttons, then checks
 * the selection, the status line or the stored pattern. Each test first hands when_dialog_opens a
 * callback and only then presses the accelerator, since the callback acts while the dialog is
 * open. The dialog and Ctrl+W share editor().search, so the pattern and position left by one carry
 * on in the other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/status_bar.h"
#include "shell/editor_state.h"
#include "shell/search_commands.h"
#include "tests/shell/editor_dialogs_fixture.h"

namespace {

using SearchDialogTest = EditorDialogsTest;

QLineEdit* pattern_field(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>();
}

TEST_F(SearchDialogTest, CtrlQFindsWithEnterUntilEscapeThenCtrlWRepeats) {
    ASSERT_TRUE(editor().edit_control->set_text("едно две едно две едно"_cp1251));
    editor().search = SearchState{};
    // Assigning a fresh SearchState overwrites the whole struct, so the status bar has to be
    // linked after it.
    editor().search.status_line = editor().status_bar;
    // A failed ASSERT in the callback leaves only the lambda; the flag, set as its last step,
    // shows the test that it ran through.
    bool checked = false;
    when_dialog_opens([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Търсач"));
        QLineEdit* field = pattern_field(dialog);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->hasFocus());
        type_text(field, QString::fromUtf8("две"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(editor().edit_control->selection().start, 5);
        EXPECT_EQ(editor().edit_control->selection().end, 8);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(editor().edit_control->selection().start, 14);
        QTest::keyClick(field, Qt::Key_Escape);
        checked = true;
    });
    press_accelerator('Q');
    EXPECT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_STREQ(editor().search.search_text, "две"_cp1251);

    press_accelerator('W');  // after the last occurrence: one failure, told in the status line
    EXPECT_EQ(editor().edit_control->selection().start, 14);
    EXPECT_EQ(editor().status_bar->text(), "Не намирам повече."_cp1251);
    // The failure put the position back to 0, so this repeat finds the first "две" at 5 again.
    press_accelerator('W');
    EXPECT_EQ(editor().edit_control->selection().start, 5);
    EXPECT_EQ(editor().status_bar->text(), "Намерих."_cp1251);
    EXPECT_EQ(editor().edit_control->selection().end, 8);
}

TEST_F(SearchDialogTest, FieldShowsTheLastPatternAndTheButtonsSearchAndEnd) {
    ASSERT_TRUE(editor().edit_control->set_text("abc abc"));
    editor().search = SearchState{};
    std::strcpy(editor().search.search_text, "bc");
    bool checked = false;
    when_dialog_opens([&](QWidget* dialog) {
        QLineEdit* field = pattern_field(dialog);
        EXPECT_EQ(field->text(), QString("bc"));
        // A pointer stays null when no button carries its label, the mnemonic & included, and the
        // asserts then end the callback before any click.
        QPushButton* again = nullptr;
        QPushButton* end = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8("&Пак")) {
                again = button;
            }
            if (button->text() == QString::fromUtf8("&Край")) {
                end = button;
            }
        }
        ASSERT_NE(again, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(again->isDefault());
        again->click();
        EXPECT_EQ(editor().edit_control->selection().start, 1);
        // The hit at 1 left the position at 2, so the next one is at 5.
        again->click();
        EXPECT_EQ(editor().edit_control->selection().start, 5);
        end->click();
        checked = true;
    });
    press_accelerator('Q');
    EXPECT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SearchDialogTest, PatternIsCutTo254Bytes) {
    ASSERT_TRUE(editor().edit_control->set_text("x"));
    editor().search = SearchState{};
    when_dialog_opens([](QWidget* dialog) {
        // A Latin y is one byte in cp1251, so the field is given 300 bytes and a stored length of
        // 254 shows the cut.
        pattern_field(dialog)->setText(QString(300, QChar('y')));
        QTest::keyClick(pattern_field(dialog), Qt::Key_Return);
        QTest::keyClick(pattern_field(dialog), Qt::Key_Escape);
    });
    press_accelerator('Q');
    EXPECT_EQ(std::strlen(editor().search.search_text), 254u);
}

}  // namespace

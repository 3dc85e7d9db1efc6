/*
 * Tests that drive the statistics, version, font, help and stress commands through real Qt dialogs
 * and read the results back from the widgets. A command that opens a modal box does not return
 * until the box closes, so a test first hands a callback to when_dialog_opens, then routes the
 * command; the callback inspects the box and closes it. Values needed later are copied out of the
 * callback, and a flag such as checked proves that it ran. The typed messages keep their progress
 * in editor().typing, which stays readable after the box has gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/speech_engine.h"
#include "engine/voice_path.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "platform/qt/qt_help_window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/command_router.h"
#include "shell/editor_state.h"
#include "shell/information_commands.h"
#include "shell/main_window_proc.h"
#include "shell/timer_ids.h"
#include "shell/typed_messages.h"
#include "tests/shell/editor_dialogs_fixture.h"

namespace {

using InformationDialogTest = EditorDialogsTest;

// Expected strings are held as CP1251 bytes while widgets return Unicode, so both sides are
// compared as QString after a step through UTF-8.
QString from_cp1251(std::string_view text) {
    return QString::fromStdString(cp1251_to_utf8(text));
}

// A dialog's icon is also a QLabel, one that carries a pixmap, so the first label without a pixmap
// is taken as the message. Callers dereference the result directly, so the dialog must have a text
// label.
QLabel* message_label(QWidget* dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->pixmap().isNull()) {
            return label;
        }
    }
    return nullptr;
}

// Hands the window procedure a timer event directly, so a test can advance the typing by exactly
// one step without waiting for the real timer.
void tick(EditorState& editor) {
    WindowEvent event;
    event.message = WindowMessage::timer;
    event.id = timer_id::typing;
    main_window_proc(editor, *editor.main_window, event);
}

// The prefix the k-th tick shows: 2 (k - 1) bytes, the whole string once that reaches it.
QString shown_after(const char* text, int k) {
    // k must be at least 1: with 0 the product is -2, which turns into a huge unsigned value and
    // selects the whole string. CP1251 uses one byte per character, so a cut at any byte leaves
    // whole characters.
    const std::size_t count = std::min<std::size_t>(std::strlen(text), 2 * (k - 1));
    return from_cp1251(std::string_view(text, count));
}

TEST_F(InformationDialogTest, StatisticsOfAnEmptyEditor) {
    char message[256];
    // An empty editor still counts one line, hence 0 characters but 1 line in the expected text.
    format_statistics(message, editor().edit_control->text_length(),
                      editor().edit_control->line_count());
    EXPECT_STREQ(message, "0  знака в  1  реда"_cp1251);
}

TEST_F(InformationDialogTest, StatisticsTypeOutTickByTick) {
    const std::string line(28, 'a');
    // Three lines of 28 letters plus CR and LF give 90, and the last line adds 28 + 2, so the
    // length is 120. Line breaks count as two characters each.
    const std::string text = line + "\r\n" + line + "\r\n" + line + "\r\n" + line + "aa";
    ASSERT_TRUE(editor().edit_control->set_text(text.c_str()));
    ASSERT_EQ(editor().edit_control->text_length(), 120);
    ASSERT_EQ(editor().edit_control->line_count(), 4);
    const char* expected_text = "120  знака в  4  реда"_cp1251;
    const char* expected_caption = "Справка..."_cp1251;
    bool checked = false;
    when_dialog_opens(
        [&](QWidget* dialog) {
            EXPECT_EQ(editor().typing.text_length, 21);
            EXPECT_EQ(editor().typing.caption_length, 10);
            EXPECT_EQ(editor().typing.interval, 9);
            // The counter grows by 2 per tick, so half of it is the number of ticks already spent
            // when the callback starts. The loop continues from there, keeping k equal to the real
            // tick number even if the timer has fired in the meantime.
            const int ticks_before = editor().typing.text_shown / 2;
            ASSERT_LT(ticks_before, 5) << "the timer ran before the dialog's first event";
            // Tick k displays 2(k - 1) bytes and leaves the counter at 2k. Tick 11 shows 20 of the
            // 21 bytes, and tick 12 is the first to show them all, leaving 24 in the counter. The
            // shorter caption is complete from tick 6 on.
            for (int k = ticks_before + 1; k <= 12; ++k) {
                SCOPED_TRACE(k);
                tick(editor());
                EXPECT_EQ(message_label(dialog)->text(), shown_after(expected_text, k));
                EXPECT_EQ(dialog->windowTitle(), shown_after(expected_caption, k));
            }
            EXPECT_EQ(editor().typing.text_shown, 24);
            QTest::qWait(60);  // a running 9 ms timer would tick several times meanwhile
            EXPECT_EQ(editor().typing.text_shown, 24);
            QTest::keyClick(dialog, Qt::Key_Return);
            checked = true;
        },
        true);
    press_accelerator('B');
    EXPECT_TRUE(checked);
    // These two lines check the helper itself against strings written out by hand: tick 5 gives 8
    // of the caption's 10 bytes, tick 11 gives 20 of the text's 21.
    EXPECT_EQ(shown_after(expected_caption, 5), from_cp1251("Справка."_cp1251));
    EXPECT_EQ(shown_after(expected_text, 11), from_cp1251("120  знака в  4  ред"_cp1251));
}

// Here the real timer does the typing. The 19 + 10 bytes need 11 ticks, so the 5000 ms is only a
// ceiling for a slow machine. The counter must then hold still for 100 ms, which shows that the
// timer stops once the text is complete.
TEST_F(InformationDialogTest, TimerTypesTheWholeMessageAndStops) {
    bool checked = false;
    when_dialog_opens([&](QWidget* dialog) {
        const QString whole = from_cp1251("0  знака в  1  реда"_cp1251);
        EXPECT_TRUE(QTest::qWaitFor([&] { return message_label(dialog)->text() == whole; }, 5000));
        EXPECT_EQ(dialog->windowTitle(), from_cp1251("Справка..."_cp1251));
        const std::int32_t shown = editor().typing.text_shown;
        QTest::qWait(100);
        EXPECT_EQ(editor().typing.text_shown, shown);
        QTest::keyClick(dialog, Qt::Key_Escape);
        checked = true;
    });
    route_command(editor(), command_id::statistics);
    EXPECT_TRUE(checked);
}

// Opened over the window, wherever the window stands on the screen.
TEST_F(InformationDialogTest, TheStatisticsBoxOpensCentredOnTheWindow) {
    QWidget* window = window_widget();
    const QRect before = window->geometry();
    // Moving and resizing the window takes it away from its starting place, so a box placed at a
    // fixed spot would not pass by coincidence.
    window->setGeometry(before.left() + 40, before.top() + 30, 500, 400);
    QTest::qWait(20);
    QPoint dialog_centre, window_centre;
    // Both centres are taken while the box is open, and from the frame geometry so that title bars
    // and borders are included.
    when_dialog_opens([&](QWidget* dialog) {
        dialog_centre = dialog->frameGeometry().center();
        window_centre = window->frameGeometry().center();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    route_command(editor(), command_id::statistics);
    window->setGeometry(before);
    // The distance is the sum of both offsets, so 5 pixels across and 3 down still pass. The slack
    // absorbs rounding and frame differences.
    EXPECT_LE((dialog_centre - window_centre).manhattanLength(), 8)
        << dialog_centre.x() << "," << dialog_centre.y() << " vs " << window_centre.x() << ","
        << window_centre.y();
}

// The rows match 300 divided by the combined length, rounded down: 300 / (21 + 10) gives 9, 300 /
// 300 gives 1, and 300 / 301 gives 0. Two empty strings must give 300 rather than a division by
// zero.
TEST_F(InformationDialogTest, IntervalFromTheLengths) {
    const struct {
        std::size_t text_length;
        std::size_t caption_length;
        std::int32_t interval;
    } cases[] = {{21, 10, 9},   {150, 150, 1}, {200, 101, 0},
                 {255, 255, 0}, {1, 0, 300},   {0, 0, 300}};
    for (const auto& row : cases) {
        const std::string text(row.text_length, 'a');
        const std::string caption(row.caption_length, 'b');
        // Each row opens its own dialog, so the closing callback is registered again before every
        // call.
        when_dialog_opens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        show_typed_message(editor().typing, editor().main_window, text.c_str(), caption.c_str(),
                           typed_message_template);
        EXPECT_EQ(editor().typing.interval, row.interval)
            << row.text_length << "+" << row.caption_length;
    }
}

TEST_F(InformationDialogTest, LongStringsAreCutTo255Bytes) {
    const std::string text(400, 'a');
    when_dialog_opens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    show_typed_message(editor().typing, editor().main_window, text.c_str(), "x",
                       typed_message_template);
    EXPECT_EQ(editor().typing.text_length, 255);
    // The stored length alone would not prove that the text was cut; strlen shows that the
    // terminator sits right after the 255th byte.
    EXPECT_EQ(std::strlen(editor().typing.text), 255u);
}

// The value returned by show_typed_message tells how the box was closed: 2 when dismissed, 1 when
// confirmed. Each of the four ways is tried on both templates, so eight boxes open in turn.
TEST_F(InformationDialogTest, EscAndCloseBoxEndWith2EnterAndButtonWith1) {
    const struct {
        const char* how;
        std::function<void(QWidget*)> close;
        std::int32_t result;
    } cases[] = {
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2},
        {"close box", [](QWidget* d) { d->close(); }, 2},
        {"Enter", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"button", [](QWidget* d) { d->findChild<QPushButton*>()->click(); }, 1},
    };
    for (const auto& row : cases) {
        for (const std::uint16_t template_id : {std::uint16_t{503}, std::uint16_t{506}}) {
            when_dialog_opens(row.close);
            EXPECT_EQ(show_typed_message(editor().typing, editor().main_window, "text", "caption",
                                         template_id),
                      row.result)
                << row.how << " in " << template_id;
        }
    }
}

TEST_F(InformationDialogTest, ClosedEarlyTheTimerIdlesUntilTheNextMessage) {
    when_dialog_opens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, true);
    // The temporary string lives until the end of the full expression, so its bytes stay valid for
    // as long as the box is open.
    show_typed_message(editor().typing, editor().main_window, std::string(200, 'a').c_str(), "b",
                       typed_message_template);
    const std::int32_t shown = editor().typing.text_shown;
    QTest::qWait(50);
    EXPECT_EQ(editor().typing.text_shown, shown);
    // Without this check the unchanged counter would prove nothing, since it also stands still
    // once all 200 bytes have been typed.
    EXPECT_LT(shown, editor().typing.text_length);
}

TEST_F(InformationDialogTest, VersionDialogBeepsAndTypesItsText) {
    // Typed messages are cut to 255 bytes, so a longer version text would never appear in full and
    // the wait below would time out.
    EXPECT_LT(std::strlen(version_text), 256u);
    EXPECT_EQ(std::strncmp(version_text, "Версия 0.15 на <ТАВИЛ> и 07.05.2004 на <КИВО>\n"_cp1251,
                           std::strlen("Версия 0.15 на <ТАВИЛ> и 07.05.2004 на <КИВО>\n"_cp1251)),
              0);
    // The beep counter is cumulative, so tests compare it with a value taken beforehand instead of
    // with zero.
    const std::int32_t beeps = beep_count();
    bool checked = false;
    when_dialog_opens([&](QWidget* dialog) {
        EXPECT_EQ(beep_count(), beeps + 1);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return message_label(dialog)->text() == from_cp1251(version_text); }, 5000));
        EXPECT_EQ(dialog->windowTitle(), from_cp1251(base_caption));
        // The icon is recognised as a label with a pixmap, the same labels that message_label
        // skips.
        bool has_icon = false;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            has_icon = has_icon || !label->pixmap().isNull();
        }
        EXPECT_TRUE(has_icon);
        dialog->findChild<QPushButton*>()->click();
        checked = true;
    });
    route_command(editor(), command_id::version);
    EXPECT_TRUE(checked);
}

// Dialog units to pixels: a quarter of the font's average character width across, an eighth
// of its height down.
QRect pixels_of(const QFont& font, int x, int y, int width, int height) {
    const QFontMetrics metrics(font);
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds to the nearest pixel: an advance of 390 gives 15, then 16 / 2 = 8.
    const int base_x =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int base_y = metrics.height();
    // Adding half the divisor rounds to the nearest pixel: 50 units at a base of 7 give 352 / 4 =
    // 88. Position and size are rounded separately, so a right edge can differ by a pixel from a
    // directly scaled x + width.
    const auto across = [&](int units) { return (units * base_x + 2) / 4; };
    const auto down = [&](int units) { return (units * base_y + 4) / 8; };
    return {across(x), down(y), across(width), down(height)};
}

TEST_F(InformationDialogTest, TemplatesAreLaidOutInDialogUnitsOfTheirFont) {
    for (const DialogTemplate* dialog_template :
         {&typed_message_dialog, &version_dialog, &search_dialog}) {
        SCOPED_TRACE(dialog_template->id);
        bool checked = false;
        when_dialog_opens([&](QWidget* dialog) {
            // The expected sizes are computed from the dialog's own font, so the test holds
            // whatever metrics the installed font has.
            const QFont font = dialog->font();
            EXPECT_EQ(font.pointSize(), 10);
            EXPECT_EQ(
                dialog->size(),
                pixels_of(font, 0, 0, dialog_template->width, dialog_template->height).size());
            const auto buttons = dialog->findChildren<QPushButton*>();
            for (const DialogItemTemplate& item : dialog_template->items) {
                if (item.item_class != DialogItemClass::button) {
                    continue;
                }
                const QRect expected = pixels_of(font, item.x, item.y, item.width, item.height);
                // Buttons are matched by geometry alone, so the order in which Qt lists the
                // children does not matter.
                EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](QPushButton* button) {
                    return button->geometry() == expected;
                })) << item.text;
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
            checked = true;
        });
        // The search dialog is opened by its own command, while the other two templates go through
        // show_typed_message.
        if (dialog_template->id == search_template) {
            route_command(editor(), command_id::search);
        } else {
            show_typed_message(editor().typing, editor().main_window, "text", "caption",
                               dialog_template->id);
        }
        EXPECT_TRUE(checked);
    }
}

// Crosses from the platform's control pointer to the Qt widget behind it. The result is null if
// the control is not a QPlainTextEdit, and callers use it unchecked.
QPlainTextEdit* editor_widget(const EditorState& editor) {
    return dynamic_cast<QPlainTextEdit*>(editor.edit_control);
}

// Finds a button by its standard role, which does not depend on the language of its label. Null
// means that the dialog has no button box or no such button.
QPushButton* button_of(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box != nullptr ? box->button(which) : nullptr;
}

TEST_F(InformationDialogTest, FontChosenAppliesToTheWholeEditor) {
    ASSERT_TRUE(editor().edit_control->set_text("първи ред\r\nвтори ред"_cp1251));
    QFont chosen("DejaVu Sans", 17);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    const QFont before = editor_widget(editor())->font();
    bool checked = false;
    when_dialog_opens([&](QWidget* dialog) {
        auto* font_dialog = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(font_dialog, nullptr);
        font_dialog->setCurrentFont(chosen);
        QPushButton* apply = button_of(dialog, QDialogButtonBox::Apply);
        ASSERT_NE(apply, nullptr);
        apply->click();
        // Apply must neither change the editor's font nor close the dialog; only OK commits the
        // choice.
        EXPECT_EQ(editor_widget(editor())->font(), before);
        EXPECT_TRUE(dialog->isVisible());
        button_of(dialog, QDialogButtonBox::Ok)->click();
        checked = true;
    });
    route_command(editor(), command_id::font);
    ASSERT_TRUE(checked);
    const QFont applied = editor_widget(editor())->font();
    EXPECT_EQ(applied.family(), chosen.family());
    EXPECT_EQ(applied.pointSize(), 17);
    EXPECT_TRUE(applied.bold());
    EXPECT_TRUE(applied.italic());
    EXPECT_TRUE(applied.underline());
    EXPECT_TRUE(applied.strikeOut());
}

TEST_F(InformationDialogTest, TheFontDialogOpensOnTheEditorsFontAndCancelChangesNothing) {
    QFont current("DejaVu Serif", 13);
    current.setItalic(true);
    editor_widget(editor())->setFont(current);
    // Read back from the widget because setFont merges the request with inherited attributes, so
    // the effective font may not equal current.
    const QFont before = editor_widget(editor())->font();
    QFont offered;
    when_dialog_opens([&offered](QWidget* dialog) {
        auto* font_dialog = qobject_cast<QFontDialog*>(dialog);
        offered = font_dialog->currentFont();
        // A different font is selected before Cancel, so a cancelled choice that leaked through
        // would show up in the final comparison.
        font_dialog->setCurrentFont(QFont("DejaVu Sans", 23));
        button_of(dialog, QDialogButtonBox::Cancel)->click();
    });
    route_command(editor(), command_id::font);
    EXPECT_EQ(offered.family(), current.family());
    EXPECT_EQ(offered.pointSize(), 13);
    EXPECT_TRUE(offered.italic());
    EXPECT_EQ(editor_widget(editor())->font(), before);
}

// Clicks the link whose text is given, as a user would.
void click_link(QTextBrowser* browser, const QString& text) {
    QTextCursor link = browser->document()->find(text);
    ASSERT_FALSE(link.isNull()) << text.toStdString();
    ASSERT_TRUE(link.charFormat().isAnchor());
    // Collapses the selection to its middle, so the click lands inside the link text and not on
    // its edge: a match from 10 to 30 puts the cursor at 20.
    link.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
    browser->setTextCursor(link);
    // Scrolling has to come before cursorRect, whose result is in viewport coordinates and changes
    // with the scroll position.
    browser->ensureCursorVisible();
    const QPoint at = browser->cursorRect(link).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(InformationDialogTest, HelpShowsInItsOwnWindowAndFollowsLinksBetweenTheDocuments) {
    const QString voice = QString::fromLocal8Bit(editor().engine->voice_folder);
    const std::int32_t beeps = beep_count();
    route_command(editor(), command_id::long_help);
    QtHelpWindow* help = QtHelpWindow::current();
    ASSERT_NE(help, nullptr);
    // The later click needs a window that is on screen and laid out, so the test waits for it to
    // be exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->source().toLocalFile(), voice + "/readme/za_tavil_kivo_52004.htm");
    EXPECT_EQ(help->windowTitle(), QString::fromUtf8("КИВО и ТАВИЛ — ръководство"));

    click_link(help, QString::fromUtf8("Как да накараме машината да говори като човек?"));
    EXPECT_EQ(help->source().toLocalFile(), voice + "/kivo-22042004/kivo_.htm");
    EXPECT_TRUE(help->isBackwardAvailable());
    help->backward();
    EXPECT_EQ(help->source().fileName(), "za_tavil_kivo_52004.htm");

    route_command(editor(), command_id::synthesis_help);
    // The second help command must load its document into the window already open, so the pointer
    // stays the same and only the source changes.
    EXPECT_EQ(QtHelpWindow::current(), help) << "one help window, reused";
    EXPECT_EQ(help->source().toLocalFile(), voice + "/kivo-22042004/kivo_.htm");
    EXPECT_EQ(beep_count(), beeps);
    help->close();
}

// The résumé is missing from the bundled voice: its beep is all. Without its documents the
// other two commands say what is missing.
TEST_F(InformationDialogTest, AMissingHelpDocumentBeepsOrIsReported) {
    const std::int32_t beeps = beep_count();
    route_command(editor(), command_id::resume);
    EXPECT_EQ(beep_count(), beeps + 1);
    // No dialog callback is registered for this command, so it must return without having opened a
    // modal box.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    char voice[sizeof editor().engine->voice_folder];
    // A full copy of the folder is kept because set_voice_folder replaces it in the engine. The
    // real path is put back before the checks below.
    std::memcpy(voice, editor().engine->voice_folder, sizeof voice);
    set_voice_folder(*editor().engine, "/nonexistent");
    QString text;
    when_dialog_opens([&text](QWidget* dialog) {
        text = qobject_cast<QMessageBox*>(dialog)->text();
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    route_command(editor(), command_id::long_help);
    set_voice_folder(*editor().engine, voice);
    EXPECT_EQ(text,
              QString::fromUtf8("Не намирам помощния документ „readme/za_tavil_kivo_52004.htm“."));
    // Still one beep in total: the missing help document is reported by the box alone.
    EXPECT_EQ(beep_count(), beeps + 1);
}

// "Покажи ударенията" shows the selection's words as the voice stresses them, a written accent
// kept, in a box whose text can be copied.
TEST_F(InformationDialogTest, ShowStressShowsTheSelectionsWordsWithTheirAccents) {
    // The expected accents come from the loaded stress data, so the test stops here if it is
    // absent.
    ASSERT_TRUE(editor().engine->text.stress.loaded);
    ASSERT_TRUE(editor().edit_control->set_unicode_text("Не тук: Пролетта дойде. За\u0301мък!"));
    // The selection starts after the 8 characters of "Не тук: ", so those words must not appear.
    // The accent in the last word is a separate combining character after its vowel. The result is
    // in lower case and without punctuation.
    editor().edit_control->set_selection(8, 36);
    QString shown;
    QString title;
    when_dialog_opens([&](QWidget* dialog) {
        // With any other kind of dialog the strings stay empty and the checks below fail, but Esc
        // is still sent so that the command can return.
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            shown = box->text();
            title = box->windowTitle();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    route_command(editor(), command_id::show_stress);
    EXPECT_EQ(shown.toStdString(), "пролетта́ до́йде за́мък");
    EXPECT_EQ(title.toStdString(), "Ударения");
}

}  // namespace

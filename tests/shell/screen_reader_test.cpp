// The editor's real Qt window as a screen reader and a low-vision user meet it: names, keys,
// check boxes, F10, the context menu, the focus after a menu, the text's size and the spoken
// highlight's colours.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_commands.h"
#include "engine/speech_engine.h"
#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "platform/qt/qt_edit_control.h"
#include "platform/qt/qt_main_window.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"
#include "shell/window_choices.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the Qt window through the accessibility interfaces, key events, focus and palette that
// assistive tools and low-vision users depend on. The fixture opens an editor on a temporary
// memory file; reopen() replaces window and state but keeps that file and the engine, so a choice
// seen afterwards was read back from disk. Commands are found in the menus by number, not by text.
// Keys and posted events are followed by settle() where their effect arrives through the event
// queue. One test reads the window choices file directly, without a window.
std::string bg(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

// A missing interface yields a text instead of a null access, so a comparison fails with a
// readable value.
QString name_of(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QString("(no interface)");
}

std::uint16_t command_of(const QAction* action) {
    return static_cast<std::uint16_t>(action->property("kivo_command").toUInt());
}

// Owns all that a window needs, and the order matters: the window works on the state by reference
// and the state holds a plain pointer to the engine. The engine is declared before both, so it is
// destroyed after them.
class ScreenReaderTest : public testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<EditorState>();
        state->memory_file = folder.path("kivo/pamet.slv");
        std::filesystem::create_directories(folder.path("kivo"));
        // A known rectangle, path and code make every test start alike, whatever the user running
        // it has stored.
        write_file(state->memory_file, "20 20 600 400\n" + bg("празен") + "#\n1251");
        engine = make_editor_engine(nullptr);
        state->engine = engine.get();
        open();
    }
    void TearDown() override {
        // The window goes first because it was opened on *state and must not outlive it.
        window.reset();
        state.reset();
    }
    void open() {
        window = open_editor_window(*state);
        ASSERT_TRUE(window);
        widget()->activateWindow();
        // Keyboard focus takes effect only in an active window, and activation is asynchronous, so
        // the focus is set after this wait. A failed assertion leaves open() alone; the caller
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget()));
        editor()->setFocus();
    }
    void reopen() {
        // Same order as in TearDown: the old window has to be gone before its state is replaced
        // below.
        window.reset();
        auto fresh = std::make_unique<EditorState>();
        // Only the file's path and the engine are carried over. Anything else that survives must
        // have been written to disk. Pointers to the old window's actions are no longer valid
        // after this.
        fresh->memory_file = state->memory_file;
        fresh->engine = engine.get();
        state = std::move(fresh);
        open();
    }
    // MainWindow does not reveal its toolkit; the cast reaches the Qt side of the same object and
    // gives null if there is none.
    QMainWindow* widget() const { return dynamic_cast<QMainWindow*>(window.get()); }
    QtEditControl* editor() const { return dynamic_cast<QtEditControl*>(state->edit_control); }
    QMenu* popup(int index) const { return widget()->menuBar()->actions()[index]->menu(); }
    // Lets the events queued by a key or a post run.
    static void settle() {
        // Handling one event may queue another, as when a closing menu moves the focus, so the
        // queue is emptied several times with short waits between.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine;
    std::unique_ptr<EditorState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ScreenReaderTest, TheTextAndTheStatusBarAreNamedAndTheTextsNameFollowsItsDocument) {
    // With no document opened yet, the text has a general name; after the drop it takes the file's
    // name without its folder.
    EXPECT_EQ(name_of(editor()), QString::fromUtf8("Текст"));
    EXPECT_EQ(name_of(widget()->findChild<QStatusBar*>()), QString::fromUtf8("Състояние"));
    const std::string path = folder.write("писмо.txt", bg("Здравей."));
    WindowEvent dropped;
    dropped.message = WindowMessage::drop_files;
    // Paths reach the window in cp1251, while the folder helper returned UTF-8, so the Cyrillic
    // name is converted.
    dropped.dropped_files = {bg(path.c_str())};
    dynamic_cast<QtMainWindow*>(window.get())->deliver(dropped);
    EXPECT_EQ(name_of(editor()), QString::fromUtf8("писмо.txt"));
}

// Every item has a name without its key; the key is the action's shortcut, exposed as its key
// binding; the voice choices with a check mark are check boxes, ticked or not.
TEST_F(ScreenReaderTest, MenuItemsAreNamedTheirKeysAreBindingsAndCheckMarksAreCheckBoxes) {
    int check_boxes = 0;
    for (QAction* title : widget()->menuBar()->actions()) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(title->menu());
        ASSERT_NE(menu, nullptr);
        // The loop pairs child i with action i, which holds only if separators count as children
        // too.
        ASSERT_EQ(menu->childCount(), title->menu()->actions().size());
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            QAction* action = title->menu()->actions()[i];
            SCOPED_TRACE(action->text().toStdString());
            if (action->isSeparator()) {
                continue;
            }
            EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
            // Qt menu texts can carry the key after a tab; a screen reader would then read it out
            // as part of the name.
            EXPECT_FALSE(item->text(QAccessible::Name).contains(u'\t'));
            if (!action->shortcut().isEmpty()) {
                QAccessibleActionInterface* actions = item->actionInterface();
                ASSERT_NE(actions, nullptr);
                // The bridge tells the key bindings, or the accelerator text where there are none.
                QStringList bindings;
                for (const QString& name : actions->actionNames()) {
                    bindings += actions->keyBindingsForAction(name);
                }
                // The accelerator text is added to the bindings, so the key may be exposed in
                // either place.
                bindings += item->text(QAccessible::Accelerator);
                EXPECT_TRUE(bindings.join(';').contains(
                    action->shortcut().toString(QKeySequence::NativeText)))
                    << bindings.join(';').toStdString();
            }
            if (command_id::is_voice_setting(command_of(action)) ||
                command_of(action) == common_keys_command) {
                ++check_boxes;
                EXPECT_EQ(item->role(), QAccessible::CheckBox);
                EXPECT_TRUE(item->state().checkable);
                EXPECT_EQ(item->state().checked, action->isChecked());
            }
        }
    }
    // The total proves that the check box tests above really ran: with no matching item they would
    // pass in silence. Adding or removing a voice setting item changes this number.
    EXPECT_EQ(check_boxes, 45);
}

TEST_F(ScreenReaderTest, F10OpensTheMenuBarAndEscapeEscapeGivesTheTextBack) {
    QTest::keyClick(editor(), Qt::Key_F10);
    settle();
    ASSERT_EQ(QApplication::activePopupWidget(), popup(0));
    QTest::keyClick(popup(0), Qt::Key_Escape);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The first Escape closes only the open menu and leaves the focus on the bar; a second one is
    // needed to return to the text.
    EXPECT_EQ(QApplication::focusWidget(), widget()->menuBar());
    QTest::keyClick(widget()->menuBar(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), editor());
}

// A screen reader's bridge posts each key late, to the widget that had the focus when it was
// pressed: the second Escape goes to the menu that the first one closed, a Down typed before
// the menu opened goes to the text. Each still goes where a key pressed now would.
TEST_F(ScreenReaderTest, LateKeysGoWhereKeysGoNow) {
    QTest::keyClick(editor(), Qt::Key_F10);
    settle();
    QMenu* entry = popup(0);
    ASSERT_EQ(QApplication::activePopupWidget(), entry);
    // The event is made with new because postEvent hands it to Qt's queue, which deletes it after
    // delivery.
    QCoreApplication::postEvent(editor(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, {}));
    settle();
    EXPECT_NE(entry->activeAction(), nullptr) << "the Down reached the open menu";
    // Both presses are queued before any event runs, so the second is still addressed to a menu
    // that the first has closed. It has to act on the menu bar and give the focus back to the
    // text.
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, {}));
    }
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    // The focus alone is not enough: a title left active would keep the bar looking selected.
    EXPECT_EQ(widget()->menuBar()->activeAction(), nullptr);
}

TEST_F(ScreenReaderTest, ShiftF10AndTheMenuKeyOpenTheTextsContextMenu) {
    // The 0 stands for the separator between the editing and the speaking commands.
    const std::vector<std::uint16_t> wanted = {command_id::cut,   command_id::copy,
                                               command_id::paste, 0,
                                               command_id::speak, command_id::speak_from_caret};
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        QMenu* shown = nullptr;
        std::vector<std::uint16_t> commands;
        // Queued before the key is sent, because a menu that runs its own event loop would keep
        // keyClick from returning. The timer fires inside that loop, records the items and closes
        // the menu with Escape.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (shown != nullptr) {
                for (QAction* item : shown->actions()) {
                    commands.push_back(item->isSeparator() ? 0 : command_of(item));
                }
                QTest::keyClick(shown, Qt::Key_Escape);
            }
        });
        QTest::keyClick(editor(), key, modifiers);
        settle();
        // The menu may already be deleted by now, so the pointer is only compared with null and
        // not followed.
        ASSERT_NE(shown, nullptr) << key;
        EXPECT_EQ(commands, wanted);
        // The offscreen platform leaves the closed menu's window active; the main window's
        // own focus is what comes back.
        EXPECT_EQ(widget()->focusWidget(), editor());
    }
}

TEST_F(ScreenReaderTest, CtrlPlusAndMinusZoomTheTextTheNormalItemUndoesItAndTheSizeIsKept) {
    const double normal = editor()->font().pointSizeF();
    const EditFont chosen = state->edit_control->current_font();
    QTest::keyClick(editor(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Equal, Qt::ControlModifier);
    // Each step multiplies by 1.2, so two steps give 1.2 * 1.2 = 1.44. The second is made with
    // Ctrl and the equals key, which zooms in as plus does.
    EXPECT_NEAR(editor()->font().pointSizeF(), normal * 1.44, 0.01);
    // Zoom changes only what is drawn. The font the user chose is reported as before, so enlarging
    // the view does not alter the font setting.
    EXPECT_EQ(state->edit_control->current_font().point_size, chosen.point_size);
    EXPECT_STREQ(state->edit_control->current_font().face, chosen.face);
    QTest::keyClick(editor(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(editor()->font().pointSizeF(), normal * 1.2, 0.01);
    // The file is already up to date while the window is open, and it stores the number of steps,
    // here 2 - 1 = 1, not a size in points.
    EXPECT_EQ(read_file(folder.path("kivo/nastroiki_prozorec.txt")), "text_zoom 1\nword_wrap 1\nkeys kivo\n");

    reopen();
    EXPECT_NEAR(editor()->font().pointSizeF(), normal * 1.2, 0.01);
    for (QAction* item : popup(3)->actions()) {
        if (command_of(item) == command_id::normal_text_size) {
            item->trigger();
        }
    }
    EXPECT_NEAR(editor()->font().pointSizeF(), normal, 0.01);
    EXPECT_EQ(read_file(folder.path("kivo/nastroiki_prozorec.txt")), "text_zoom 0\nword_wrap 1\nkeys kivo\n");
}

// Wrapped by default; the item turns it off and on, remembered, and only the view changes.
TEST_F(ScreenReaderTest, WordWrapIsOnForANewUserAndItsItemTogglesIt) {
    // One line of 60 + 1 + 400 + 4 = 465 characters with no line break. The run of 400 letters
    // offers no space to wrap at, so having nothing to scroll sideways means that long words are
    // broken as well.
    const std::string line =
        bg(std::string(60, 'a').c_str()) + " " + std::string(400, 'b') + " end";
    ASSERT_TRUE(state->edit_control->set_text(line.c_str()));
    QAction* wrap = nullptr;
    for (QAction* item : popup(3)->actions()) {
        if (command_of(item) == command_id::word_wrap) {
            wrap = item;
        }
    }
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->text(), QString::fromUtf8("&Пренасяне на редовете"));
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(editor()->horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";

    wrap->trigger();
    EXPECT_FALSE(wrap->isChecked());
    EXPECT_EQ(editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The scroll bar's range is worked out again when the text is laid out anew, so the event loop
    // gets a moment first.
    QTest::qWait(10);
    EXPECT_GT(editor()->horizontalScrollBar()->maximum(), 0) << "the long line scrolls";
    EXPECT_EQ(read_file(folder.path("kivo/nastroiki_prozorec.txt")), "text_zoom 0\nword_wrap 0\nkeys kivo\n");
    // The text, its lines and positions are what they were.
    EXPECT_EQ(state->edit_control->line_count(), 1);
    EXPECT_EQ(state->edit_control->text_length(), static_cast<std::int32_t>(line.size()));

    reopen();
    // The item is looked up again because wrap pointed into the window that reopen() destroyed.
    for (QAction* item : popup(3)->actions()) {
        if (command_of(item) == command_id::word_wrap) {
            EXPECT_FALSE(item->isChecked()) << "remembered";
            item->trigger();
            EXPECT_TRUE(item->isChecked());
        }
    }
    EXPECT_EQ(editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Returns the first item with the command from any menu of the bar, or null if there is none.
QAction* item_of(QMainWindow* window, std::uint16_t command) {
    for (QAction* title : window->menuBar()->actions()) {
        for (QAction* item : title->menu()->actions()) {
            if (!item->isSeparator() && command_of(item) == command) {
                return item;
            }
        }
    }
    return nullptr;
}

// The command must be present in a menu, as the item is used without a check. An item without a
// key gives an empty string, and PortableText keeps names such as "Ctrl+S" the same on every
// platform and in every language.
std::string key_of(QMainWindow* window, std::uint16_t command) {
    return item_of(window, command)->shortcut().toString(QKeySequence::PortableText).toStdString();
}

// "&Обичайни клавиши" switches every key the menus show and answer to, is remembered, and
// switches back; Ctrl+S never minimises in the common scheme.
TEST_F(ScreenReaderTest, TheCommonKeysAreAChoiceTheMenusShowAndTheNextStartKeeps) {
    namespace id = command_id;
    QAction* choice = item_of(widget(), common_keys_command);
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isCheckable());
    EXPECT_FALSE(choice->isChecked());
    // Ctrl+F saves in kivo's own scheme but searches in the common one, and Ctrl+S minimises in
    // the first but saves in the second. Both keys must change hands together, or one key would
    // belong to two commands.
    EXPECT_EQ(key_of(widget(), id::save), "Ctrl+F");
    choice->trigger();
    EXPECT_TRUE(choice->isChecked());
    const std::vector<std::pair<std::uint16_t, std::string>> common = {
        {id::save, "Ctrl+S"},
        {id::save_as, "Ctrl+Shift+S"},
        {id::open, "Ctrl+O"},
        {id::search, "Ctrl+F"},
        {id::search_again, "F3"},
        {id::exit, "Ctrl+Q"},
        {id::cut, "Ctrl+X"},
        {id::copy, "Ctrl+C"},
        {id::paste, "Ctrl+V"},
        {id::undo, "Ctrl+Z"},
        {id::minimize, ""},
        {id::speak, "Ctrl+G"},
        {id::save_speech, "Ctrl+Shift+E"},
    };
    for (const auto& [command, key] : common) {
        EXPECT_EQ(key_of(widget(), command), key) << command;
    }
    EXPECT_EQ(read_file(folder.path("kivo/nastroiki_prozorec.txt")), "text_zoom 0\nword_wrap 1\nkeys common\n");

    // Ctrl+S from the text does not minimise: it saves (a new text asks where, cancelled here).
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
    });
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(widget()->isMinimized());

    reopen();
    // The earlier pointer belonged to the closed window, so the new window's item is fetched.
    choice = item_of(widget(), common_keys_command);
    EXPECT_TRUE(choice->isChecked());
    EXPECT_EQ(key_of(widget(), id::save), "Ctrl+S");
    choice->trigger();
    EXPECT_EQ(key_of(widget(), id::save), "Ctrl+F");
    // Switching back must also restore a key the common scheme had taken away: minimising had none
    // there.
    EXPECT_EQ(key_of(widget(), id::minimize), "Ctrl+S");
    EXPECT_EQ(key_of(widget(), id::cut), "Ctrl+X");
    EXPECT_FALSE(choice->isChecked());
}

TEST(WindowChoices, OnlyASizeInRangeIsTaken) {
    TempFolder folder;
    // -4 is accepted and 9 is out of range. A value with trailing characters, an unknown name, an
    // empty file and a number too large for 32 bits all give 0, the normal size, instead of a
    // partly read value.
    const struct {
        const char* text;
        std::int32_t zoom;
    } cases[] = {
        {"text_zoom 3\n", 3},           {"text_zoom -4\n", -4}, {"text_zoom 9\n", 0},
        {"text_zoom 2x\n", 0},          {"zoom 2\n", 0},        {"", 0},
        {"text_zoom 99999999999\n", 0},
    };
    for (const auto& c : cases) {
        const std::string path = folder.write("nastroiki_prozorec.txt", c.text);
        EXPECT_EQ(read_window_choices(path).text_zoom, c.zoom) << c.text;
    }
    // A missing file is the ordinary first start and gives the same defaults as an empty one:
    // normal size and wrapped lines.
    EXPECT_EQ(read_window_choices(folder.path("missing.txt")).text_zoom, 0);
    EXPECT_TRUE(read_window_choices(folder.path("missing.txt")).word_wrap);
    // Only a plain 0 turns wrapping off. An unknown value such as 2, or a file without the line,
    // leaves it on.
    for (const auto& [text, wrap] : {std::pair{"word_wrap 0\n", false},
                                     {"word_wrap 1\n", true},
                                     {"word_wrap 2\n", true},
                                     {"text_zoom 1\n", true}}) {
        EXPECT_EQ(read_window_choices(folder.write("w.txt", text)).word_wrap, wrap) << text;
    }
    // An unknown scheme name falls back to kivo's own keys, as an absent line does.
    const std::pair<const char*, KeyScheme> keys[] = {{"keys common\n", KeyScheme::common},
                                                      {"keys kivo\n", KeyScheme::kivo},
                                                      {"keys other\n", KeyScheme::kivo},
                                                      {"", KeyScheme::kivo}};
    for (const auto& [text, scheme] : keys) {
        EXPECT_EQ(read_window_choices(folder.write("nastroiki_prozorec.txt", text)).keys, scheme)
            << text;
    }
}

// The spoken words take the desktop's own selection colours, also when the theme changes
// under them, so a high-contrast theme keeps them readable.
TEST_F(ScreenReaderTest, TheSpokenHighlightTakesTheDesktopsHighlightColours) {
    state->edit_control->set_text(bg("Говори се.").c_str());
    // Positions count cp1251 bytes, so 0 to 6 covers the six letters of "Говори".
    state->edit_control->set_highlight(0, 6);
    QPalette contrast = editor()->palette();
    contrast.setColor(QPalette::Base, Qt::black);
    contrast.setColor(QPalette::Text, Qt::white);
    contrast.setColor(QPalette::Highlight, Qt::yellow);
    contrast.setColor(QPalette::HighlightedText, Qt::black);
    // The highlight is already showing when the palette changes. Its colours are stored in the
    // selection's format, so they must be set anew in answer to the change; setPalette delivers
    // that event before it returns, so no settle() is needed.
    editor()->setPalette(contrast);
    // An assertion, because front() below must not be called on an empty list.
    ASSERT_EQ(editor()->extraSelections().size(), 1);
    const QTextCharFormat format = editor()->extraSelections().front().format;
    EXPECT_EQ(format.background().color(), QColor(Qt::yellow));
    EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
    // The underline marks the spoken words even for someone who cannot tell the two colours apart.
    EXPECT_TRUE(format.fontUnderline());
}

}  // namespace

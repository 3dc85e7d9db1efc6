// The editor's real Qt window on the offscreen platform: menu bar, accelerators, window
// commands, closing and the memory file, the last-document entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/document_state.h"
#include "engine/speech_engine.h"
#include "platform/cp1251.h"
#include "platform/main_window.h"
#include "platform/qt/qt_edit_control.h"
#include "platform/qt/qt_text.h"
#include "platform/status_bar.h"
#include "resources/accelerators.h"
#include "resources/command_ids.h"
#include "resources/main_menu.h"
#include "shell/command_router.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/menu_bar.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

// The tests drive the window inside the test process in two ways: as the full editor opened from a
// memory file, or as a bare window whose procedure records what reaches it. Keys and events go in
// through Qt, and the results are read from the widgets, the editor state and the memory file. The
// edit control's text, window title, status text and memory file are compared as Windows-1251
// bytes, while menu labels are UTF-8, so Bulgarian expectations for the former pass through this
// conversion. One byte per letter also makes selection offsets plain letter counts.
std::string bg(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

// Qt's keys for letters and digits are their ASCII codes.
Qt::Key qt_key(const Accelerator& accelerator) {
    // Escape needs its own branch because Qt::Key_Escape lies outside the character range, so
    // casting a character code cannot give it. Plus and minus cast like the letters and digits.
    return accelerator.key == escape_key ? Qt::Key_Escape : static_cast<Qt::Key>(accelerator.key);
}

// Escape works without a modifier; the other accelerators take Ctrl, with Shift added where the
// table says so.
Qt::KeyboardModifiers modifiers_of(const Accelerator& accelerator) {
    if (accelerator.key == escape_key) {
        return Qt::NoModifier;
    }
    return accelerator.shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
}

// The command number travels with the action as a dynamic property. An action without the property
// reads as 0, because an invalid QVariant converts to 0.
std::uint16_t command_of(const QAction* action) {
    return static_cast<std::uint16_t>(action->property("kivo_command").toUInt());
}

// An item's label, then a tab and its key where it shows one.
std::string shown_text(const QAction* item) {
    QString shown = item->text();
    if (!item->shortcut().isEmpty()) {
        // PortableText keeps names such as "Ctrl+N" the same in every locale; the native form may
        // be translated and would not match the expected strings.
        shown += u'\t' + item->shortcut().toString(QKeySequence::PortableText);
    }
    return shown.toStdString();
}

// A cast from the platform's window class across to the Qt widget behind it, checked at run time;
// it gives null for a window that is not a QMainWindow.
QMainWindow* widget_of(MainWindow* window) {
    return dynamic_cast<QMainWindow*>(window);
}

// The list is read from the menu at the call and is a copy, so a test that inserts items has to
// call this again to see them.
QList<QAction*> first_popup_items(MainWindow* window) {
    return widget_of(window)->menuBar()->actions().first()->menu()->actions();
}

// Shortcuts act in the active window, so keys sent before activation could be lost. Both waits
// have a time limit and give false when it passes, which the callers turn into a test failure or a
// skipped step.
bool show_and_activate(QWidget* widget) {
    widget->activateWindow();
    return QTest::qWaitForWindowExposed(widget) && QTest::qWaitForWindowActive(widget);
}

// Declared ahead because the fixture passes it to create_main_window, while its body needs the
// vectors defined further down.
void recording_proc(MainWindow& window, const WindowEvent& event);

// Gives each test its own folder, memory file path, engine and state. No window is opened in
// SetUp, so a test can first write a memory file with remember() or leave it out to get a first
// run, and then call open(). Tests of the bare window use create_main_window instead and do not go
// through the state.
class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs at the same time apart. What an earlier
        // process with the same id may have left is removed before the folder is made.
        folder = fs::temp_directory_path() /
                 ("kivo_window_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        memory_path = (folder / "kivo" / "pamet.slv").string();
        state.memory_file = memory_path;
        engine = make_editor_engine(nullptr);
        state.engine = engine.get();
    }
    void TearDown() override {
        // The window goes before the folder is removed, while the files and the state behind it
        // still exist.
        window.reset();
        fs::remove_all(folder);
    }

    // The contents are the window's left, top, right and bottom edges, a line break, the last
    // document's path closed by '#', a line break and the text code. For example "100 50 500 350",
    // "/old.txt#" and "1251". Binary mode keeps the bytes as given.
    void remember(const std::string& contents) const {
        fs::create_directories(fs::path(memory_path).parent_path());
        std::ofstream(memory_path, std::ios::binary) << contents;
    }
    // A file that does not exist gives an empty string, since nothing can be read from the
    // unopened stream.
    std::string memory() const {
        std::ifstream in(memory_path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // ASSERT macros need a function that returns void, and on failure they leave just this helper,
    // not the test that called it.
    void open() {
        window = open_editor_window(state);
        ASSERT_TRUE(window);
        ASSERT_TRUE(show_and_activate(widget()));
    }
    QMainWindow* widget() const { return widget_of(window.get()); }
    // Goes through the state, which recording_proc does not fill in. Tests with a recording window
    // find their edit control with findChild instead.
    QtEditControl* editor() const { return dynamic_cast<QtEditControl*>(state.edit_control); }
    // A recording window with the accelerators, active, with the focus in its editor.
    QtEditControl* open_recording_window() {
        window = create_main_window(recording_proc, {20, 20, 420, 320}, base_caption);
        build_accelerators(*window);
        window->show();
        EXPECT_TRUE(show_and_activate(widget()));
        auto* edit = widget()->findChild<QtEditControl*>();
        edit->setFocus();
        return edit;
    }
    // The extra byte is room for the closing zero; the text is then returned as a C string, so it
    // ends at the first zero byte.
    std::string text() const {
        std::vector<char> buffer(static_cast<std::size_t>(state.edit_control->text_length()) + 1);
        state.edit_control->copy_text(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        return buffer.data();
    }

    fs::path folder;
    std::string memory_path;
    std::unique_ptr<SpeechEngine> engine;  // outlives the state that points to it
    EditorState state;
    std::unique_ptr<MainWindow> window;  // destroyed before the state it reports to
};

TEST_F(EditorWindowTest, MenuBarHoldsThePopupsItemsAndHintsOfTheTable) {
    // The word stored as the path is the placeholder for "no last document". With it the first
    // popup gets no last-document entry; without it there would be one item more than the table
    // lists, and the sizes below would differ.
    remember("20 20 600 400\n" + bg("празен") + "#\n1251");
    open();
    QList<QAction*> popups = widget()->menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(main_menu.size()));
    int voice_settings = 0;
    for (std::size_t p = 0; p < main_menu.size(); ++p) {
        const MenuPopup& expected = main_menu[p];
        SCOPED_TRACE(expected.label);
        QAction* popup = popups[static_cast<qsizetype>(p)];
        EXPECT_EQ(popup->text(), QString::fromUtf8(expected.label));
        QList<QAction*> items = popup->menu()->actions();
        const std::vector<MenuEntry> entries = menu_entries(expected.popup);
        ASSERT_EQ(items.size(), static_cast<qsizetype>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QAction* item = items[static_cast<qsizetype>(i)];
            const MenuEntry& want = entries[i];
            EXPECT_EQ(item->isSeparator(), want.command == menu_separator);
            if (want.command != menu_separator) {
                EXPECT_EQ(command_of(item), want.command);
                EXPECT_EQ(item->text(), QString::fromUtf8(want.label));
                EXPECT_EQ(item->shortcut(),
                          QKeySequence::fromString(QString::fromStdString(want.key)));
                // Three kinds of items carry a check mark: the voice settings, word wrap and the
                // switch to the common keys. The rest must not be checkable.
                EXPECT_EQ(item->isCheckable(), command_id::is_voice_setting(want.command) ||
                                                   want.command == command_id::word_wrap ||
                                                   want.command == common_keys_command);
                EXPECT_TRUE(item->isEnabled());
                voice_settings += command_id::is_voice_setting(want.command);
            }
        }
    }
    // The checks in the loop compare the menu with the table it is built from, so a setting lost
    // from the table would pass them. The fixed total catches that.
    EXPECT_EQ(voice_settings, 44);
}

// Each item's label and the key it shows, as the design's table has them ("" a separator).
TEST_F(EditorWindowTest, ThePopupsShowTheDesignsLabelsAndKeys) {
    remember("20 20 600 400\n" + bg("празен") + "#\n1251");
    open();
    // Each pair is a popup's index in the menu bar and its rows. The texts are written out by hand
    // and do not come from menu_entries, so a wrong label or key in the table itself shows up
    // here. Popups 3 to 5 are not listed.
    const std::vector<std::pair<int, std::vector<const char*>>> design = {
        {0,
         {"&Нов свитък\tCtrl+N", "", "&Отвори...\tCtrl+O", "Отвори &МИК...\tCtrl+M",
          "Отвори кни&га...\tCtrl+Shift+O", "&Презареди\tCtrl+P", "Запи&ши\tCtrl+F",
          "Запази &като...\tCtrl+K", "", "И&зход\tCtrl+1"}},
        {1, {"&Опростен...\tCtrl+Q", "&Пак търси\tCtrl+W"}},
        {2,
         {"&Говори\tCtrl+G", "&Млъкни\tCtrl+H", "", "&Презареди глас", "&Напред\tCtrl+0",
          "Наза&д\tCtrl+9", "", "Спри &веднага\tEsc", "Говори от &курсора\tCtrl+Shift+G",
          "Запиши &звука...\tCtrl+Shift+S", "&Спри записа\tCtrl+Shift+H", "Покажи &ударенията"}},
        {6,
         {"О&тмени\tCtrl+Z", "&Режи\tCtrl+X", "&Запомни\tCtrl+C", "&Лепи\tCtrl+V",
          "&Уголеми\tCtrl+E", "&Скрий\tCtrl+S"}},
        {7, {"&Смени..."}},
        {8, {"&Обем на словото...\tCtrl+B"}},
        {9, {"Накратко...", "Надълго...", "Как да накараме машината да говори като човек?"}},
        {10, {"Търси работа..."}},
    };
    for (const auto& [popup, texts] : design) {
        std::vector<std::string> shown;
        for (QAction* item : widget()->menuBar()->actions()[popup]->menu()->actions()) {
            shown.push_back(shown_text(item));
        }
        EXPECT_EQ(shown, std::vector<std::string>(texts.begin(), texts.end())) << popup;
    }
}

// The mnemonic letters of a menu's items, lower case, in order.
std::vector<QChar> mnemonics_of(const QMenu* menu) {
    // "Отвори &МИК..." gives м, and a label without '&' or with one at its very end gives nothing.
    // Lower case makes letters that differ only in case count as the same, as they do when
    // pressed.
    std::vector<QChar> letters;
    for (const QAction* item : menu->actions()) {
        const qsizetype mark = item->text().indexOf(u'&');
        if (mark >= 0 && mark + 1 < item->text().size()) {
            letters.push_back(item->text()[mark + 1].toLower());
        }
    }
    return letters;
}

// Our items close "&Глас" after a separator; in no popup do two items answer to one letter
// (the design's "&Вход" had two "&О" items: "Отвори &МИК..." has М now).
TEST_F(EditorWindowTest, OurVoiceItemsCloseTheirPopupAndNoPopupSharesAMnemonic) {
    remember("20 20 600 400\n" + bg("празен") + "#\n1251");
    open();
    QAction* voice = widget()->menuBar()->actions()[2];
    ASSERT_EQ(voice->text(), QString::fromUtf8("&Глас"));
    const QList<QAction*> items = voice->menu()->actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_TRUE(items[6]->isSeparator());
    EXPECT_EQ(shown_text(items[7]), "Спри &веднага\tEsc");
    EXPECT_EQ(shown_text(items[8]), "Говори от &курсора\tCtrl+Shift+G");
    EXPECT_EQ(shown_text(items[9]), "Запиши &звука...\tCtrl+Shift+S");
    EXPECT_EQ(shown_text(items[10]), "&Спри записа\tCtrl+Shift+H");
    EXPECT_EQ(shown_text(items[11]), "Покажи &ударенията");
    // Twelve rows less two separators leave ten, so ten letters mean that each item of this popup
    // has its mnemonic.
    EXPECT_EQ(mnemonics_of(voice->menu()).size(), 10u);

    std::vector<const QMenu*> menus;
    for (QAction* popup : widget()->menuBar()->actions()) {
        menus.push_back(popup->menu());
    }
    // These two menus hang directly from the editor and the window, not from the menu bar, so the
    // loop above does not reach them. findChild gives null where there is none, and the loop below
    // skips it.
    menus.push_back(editor()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    menus.push_back(widget()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    for (const QMenu* menu : menus) {
        if (menu == nullptr) {
            continue;
        }
        std::vector<QChar> letters = mnemonics_of(menu);
        // Sorting brings equal letters together, so adjacent_find reaches the end exactly when no
        // letter occurs twice.
        std::sort(letters.begin(), letters.end());
        EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end())
            << menu->title().toStdString();
    }
}

// A window of the platform with an editor, whose procedure records the commands it gets,
// the timer ticks and the dropped files.
std::vector<std::uint16_t> recorded;
// The three records stand outside the fixture so that the plain function below can fill them. They
// outlive a test, so each test that reads one clears it before sending its input.
std::vector<std::uint16_t> ticks;
std::vector<std::string> dropped;
// Builds a status bar and an edit control at creation and afterwards only takes notes. Commands
// have no effect here: Ctrl+1 is recorded but does not close the window, so one window can receive
// the whole accelerator table.
void recording_proc(MainWindow& window, const WindowEvent& event) {
    if (event.message == WindowMessage::create) {
        window.create_status_bar("");
        window.create_edit_control()->place(0, 0, 300, 200);
    } else if (event.message == WindowMessage::command) {
        recorded.push_back(event.id);
    } else if (event.message == WindowMessage::timer) {
        ticks.push_back(event.id);
    } else if (event.message == WindowMessage::drop_files) {
        dropped = event.dropped_files;
    }
}

// The design's eighteen Ctrl keys in its order, then our three with Ctrl+Shift.
TEST(Accelerators, TheCommandTableGivesTheDesignsKeys) {
    const std::vector<std::pair<std::string, std::uint16_t>> design = {
        {"Ctrl+N", 9071},
        {"Ctrl+E", 9000},
        {"Ctrl+S", 9010},
        {"Ctrl+O", 9074},
        {"Ctrl+M", 9075},
        {"Ctrl+K", 9072},
        {"Ctrl+P", 9065},
        {"Ctrl+B", 9066},
        {"Ctrl+R", 9076},
        {"Ctrl+L", 9077},
        {"Ctrl+Q", 9079},
        {"Ctrl+W", 9080},
        {"Ctrl+F", 9172},
        {"Ctrl+1", 9073},
        {"Ctrl+9", 9085},
        {"Ctrl+0", 9084},
        {"Ctrl+G", 9082},
        {"Ctrl+H", 9083},
        {"Ctrl+Shift+G", command_id::speak_from_caret},
        {"Ctrl+Shift+S", command_id::save_speech},
        {"Ctrl+Shift+H", command_id::stop_saving_speech},
        {"Esc", command_id::stop_speaking_now},
        {"Ctrl+Shift+O", command_id::open_book},
        {"Ctrl++", command_id::larger_text},
        {"Ctrl+-", command_id::smaller_text},
    };
    std::vector<std::pair<std::string, std::uint16_t>> table;
    for (const Accelerator& accelerator : accelerators()) {
        // Escape has no printable character and is spelled out. For the rest the key's character
        // follows the prefix, so '+' becomes "Ctrl++".
        table.emplace_back(
            accelerator.key == escape_key
                ? std::string("Esc")
                : std::string(accelerator.shift ? "Ctrl+Shift+" : "Ctrl+") + accelerator.key,
            accelerator.command);
    }
    // Both lists are sorted before the comparison, so a missing, extra or doubled key fails the
    // test while the order of the table does not matter.
    std::sort(table.begin(), table.end());
    std::vector<std::pair<std::string, std::uint16_t>> wanted = design;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(table, wanted);
}

// The common scheme's keys reach their commands from the text; КИВО's own that it gives up
// (Ctrl+R, Ctrl+L, Ctrl+1, Ctrl+K, Ctrl+W) reach none.
TEST_F(EditorWindowTest, TheCommonKeysReachTheirCommands) {
    // The window is built by hand because open_recording_window installs the default keys, and
    // this test needs the common scheme.
    window = create_main_window(recording_proc, {20, 20, 420, 320}, base_caption);
    build_accelerators(*window, KeyScheme::common);
    window->show();
    ASSERT_TRUE(show_and_activate(widget()));
    auto* edit = widget()->findChild<QtEditControl*>();
    edit->setFocus();
    // The same key can mean something else in the two schemes: Ctrl+F searches here and saves in
    // КИВО's own, and Ctrl+S saves here and minimises there. An empty list means that the press
    // must reach no command.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::uint16_t> commands;
    } cases[] = {
        {Qt::Key_S, Qt::ControlModifier, {command_id::save}},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, {command_id::save_as}},
        {Qt::Key_O, Qt::ControlModifier, {command_id::open}},
        {Qt::Key_F, Qt::ControlModifier, {command_id::search}},
        {Qt::Key_F3, Qt::NoModifier, {command_id::search_again}},
        {Qt::Key_Q, Qt::ControlModifier, {command_id::exit}},
        {Qt::Key_G, Qt::ControlModifier, {command_id::speak}},
        {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, {command_id::save_speech}},
        {Qt::Key_R, Qt::ControlModifier, {}},
        {Qt::Key_L, Qt::ControlModifier, {}},
        {Qt::Key_1, Qt::ControlModifier, {}},
        {Qt::Key_K, Qt::ControlModifier, {}},
        {Qt::Key_W, Qt::ControlModifier, {}},
    };
    for (const auto& c : cases) {
        recorded.clear();
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(recorded, c.commands)
            << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
}

// The edit control has the focus and handles Ctrl keys of its own, so the accelerators have to win
// over it. Comparing with a list of exactly one command also catches a press that is delivered
// twice.
TEST_F(EditorWindowTest, EveryAcceleratorReachesItsCommandWhileTheEditorHasTheFocus) {
    QtEditControl* edit = open_recording_window();
    for (const Accelerator& accelerator : accelerators()) {
        const Qt::Key key = qt_key(accelerator);
        const Qt::KeyboardModifiers modifiers = modifiers_of(accelerator);
        recorded.clear();
        QTest::keyClick(edit, key, modifiers);
        EXPECT_EQ(recorded, std::vector<std::uint16_t>{accelerator.command})
            << QKeySequence(key | modifiers).toString().toStdString();
    }
    recorded.clear();
    // Near misses of real accelerators: the keypad's 1, and Ctrl+N with Shift or Alt added. The
    // editing keys that follow belong to the edit control itself, so they must not arrive as
    // commands either.
    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_A}) {
        QTest::keyClick(edit, key, Qt::ControlModifier);
    }
    EXPECT_EQ(recorded, std::vector<std::uint16_t>{});
}

// A key press as the window system delivers it under a Cyrillic layout: the layout's letter,
// the key's X key code (the physical key) as its scan code.
bool press_by_place(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, quint32 scan_code) {
    // The event is built by hand because QTest::keyClick has no parameter for a scan code, and the
    // scan code is what tells the physical key.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scan_code, 0, 0, QString());
    QApplication::sendEvent(widget, &press);
    return press.isAccepted();
}

TEST_F(EditorWindowTest, AcceleratorsWorkByTheKeysPlaceUnderACyrillicLayout) {
    QtEditControl* edit = open_recording_window();
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scan_code;
        std::vector<std::uint16_t> commands;
    };
    // The key values are the Cyrillic letters' Unicode numbers, as Qt reports them. In the first
    // case Ctrl with Ж (0x0416) on scan code 42 finds no Latin letter, so the place decides: it is
    // the G key, and Ctrl+G speaks. The last case has the same place but a Latin A as its key; the
    // letter then counts, and Ctrl+A has no command.
    const Case cases[] = {
        {"Ctrl+G on the G key", 0x0416, Qt::ControlModifier, 42, {command_id::speak}},
        {"Ctrl+F on the F key", 0x0424, Qt::ControlModifier, 41, {command_id::save}},
        {"Ctrl+Q on the Q key", 0x0427, Qt::ControlModifier, 24, {command_id::search}},
        {"no accelerator on the A key", 0x0410, Qt::ControlModifier, 38, {}},
        {"Ctrl+Shift+G on the G key",
         0x0416,
         Qt::ControlModifier | Qt::ShiftModifier,
         42,
         {command_id::speak_from_caret}},
        {"Ctrl+Shift on a key that has only Ctrl",
         0x0424,
         Qt::ControlModifier | Qt::ShiftModifier,
         41,
         {}},
        {"no Ctrl", 0x0416, Qt::NoModifier, 42, {}},
        {"a Latin letter keeps its own meaning", Qt::Key_A, Qt::ControlModifier, 42, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded.clear();
        press_by_place(edit, c.key, c.modifiers, c.scan_code);
        EXPECT_EQ(recorded, c.commands);
    }

    recorded.clear();
    QDialog dialog(widget());
    // exec() blocks until the dialog ends, so the key press is queued first and runs inside the
    // dialog's own event loop. reject() stands outside the condition, so exec() returns even if
    // the dialog could not be activated.
    QTimer::singleShot(0, &dialog, [&] {
        if (show_and_activate(&dialog)) {
            press_by_place(&dialog, 0x0416, Qt::ControlModifier, 42);
        }
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(recorded, std::vector<std::uint16_t>{}) << "not while a modal dialog is open";
}

TEST_F(EditorWindowTest, NoAcceleratorActsWhileAModalDialogIsOpen) {
    window = create_main_window(recording_proc, {20, 20, 420, 320}, base_caption);
    build_accelerators(*window);
    window->show();
    ASSERT_TRUE(show_and_activate(widget()));
    recorded.clear();
    QDialog dialog(widget());
    // If the dialog could not be activated, no key would be sent and the record would be empty for
    // the wrong reason. The flag makes that case fail.
    bool keys_sent = false;
    QTimer::singleShot(0, &dialog, [&] {
        if (show_and_activate(&dialog)) {
            for (const Accelerator& accelerator : accelerators()) {
                const Qt::KeyboardModifiers modifiers = modifiers_of(accelerator);
                // Escape is the dialog's own key, which ends it.
                if (accelerator.key != escape_key) {
                    QTest::keyClick(&dialog, qt_key(accelerator), modifiers);
                }
                // The key also goes straight to the main window behind the dialog, so an
                // accelerator that ignores the modal block shows up whichever widget gets the
                // press.
                QTest::keyClick(widget(), qt_key(accelerator), modifiers);
            }
            keys_sent = true;
        }
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(keys_sent);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(EditorWindowTest, EditorKeysAndTheEditingCommandsReachTheEditControl) {
    open();
    state.edit_control->set_text(bg("Добър ден").c_str());
    editor()->setFocus();
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), "");
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), bg("Добър ден"));
    // The undo takes back the paste alone and leaves the text as the cut made it: empty.
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "");
    state.edit_control->set_text(bg("Добър ден").c_str());
    // Letters 0 to 5 are "Добър", and 9 is the end of the nine-letter text, so the copy is pasted
    // after "ден" with no space between.
    state.edit_control->set_selection(0, 5);
    QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier);
    state.edit_control->set_selection(9, 9);
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), bg("Добър денДобър"));

    // The range 0 to 6 takes the space after "Добър" along. The cut leaves the eight letters of
    // "денДобър", so 8 is its end and the paste adds "Добър " with the space.
    state.edit_control->set_selection(0, 6);
    QTest::keyClick(editor(), Qt::Key_R, Qt::ControlModifier);  // cut
    EXPECT_EQ(text(), bg("денДобър"));
    state.edit_control->set_selection(8, 8);
    widget()->setFocus();  // Ctrl+L pastes whether or not the editor has the focus
    QTest::keyClick(widget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(text(), bg("денДобър") + bg("Добър "));
    // The item is found by its command number and not by its row, so reordering the popup does not
    // break the test. One undo must take back just the last paste.
    for (QAction* item : widget()->menuBar()->actions()[6]->menu()->actions()) {
        if (command_of(item) == command_id::undo) {
            item->trigger();  // undo from the menu
        }
    }
    EXPECT_EQ(text(), bg("денДобър"));
}

TEST_F(EditorWindowTest, MinimiseLeavesTheEditorAloneAndMaximiseFillsTheClientArea) {
    open();
    QRect editor_before = editor()->geometry();
    // Ctrl+S minimises in this scheme. The editor's geometry is compared with the one before,
    // because a layout pass for the minimised window would resize the editor.
    QTest::keyClick(widget(), Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_TRUE(widget()->isMinimized());
    EXPECT_EQ(editor()->geometry(), editor_before);

    widget()->showNormal();
    ASSERT_TRUE(show_and_activate(widget()));
    QTest::keyClick(widget(), Qt::Key_E, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_TRUE(widget()->isMaximized());
    QWidget* client = widget()->centralWidget();
    // The editor starts at the client area's corner and gives up just the status bar's height at
    // the bottom.
    EXPECT_EQ(editor()->geometry(),
              QRect(0, 0, client->width(), client->height() - state.status_bar->height()));
    auto* bar = widget()->findChild<QStatusBar*>();
    // QRect::bottom() is the last row inside the rectangle: in a client area 300 high, a bar at
    // the very bottom has its bottom at 299.
    EXPECT_EQ(bar->geometry().bottom(), client->height() - 1);
}

TEST_F(EditorWindowTest, StartsWithTheRememberedRectangleTitleAndStatusTexts) {
    // The four numbers are edges, not a size: from 100 to 500 is a width of 400. The text code 128
    // differs from the 1251 used in most other memory files here, so the check below shows that it
    // was really read.
    remember("100 50 500 350\n" + bg("празен") + "#\n128");
    open();
    WindowRect rect = window->window_rect();
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 350);
    EXPECT_EQ(window->title(), bg("КИВО 07.05.2004"));
    EXPECT_EQ(state.status_bar->text(), bg("Отворен свитък."));
    EXPECT_EQ(state.document.text_code, 128);
    EXPECT_TRUE(editor()->hasFocus());
    QList<QSize> icon_sizes = widget()->windowIcon().availableSizes();
    EXPECT_TRUE(icon_sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(icon_sizes.contains(QSize(16, 16)));
}

TEST_F(EditorWindowTest, AnOddRememberedRectangleStillGivesAUsableWindow) {
    // The four kinds of trouble are a window 2 by 3 in size, a width and a height that do not fit
    // 32 bits, and edges in the wrong order. The second has a width of 1 + 2147483648 =
    // 2147483649, and the last a width of 100 - 500 = -400.
    for (const char* rect :
         {"10 10 12 13", "-2147483648 0 1 1", "0 -2147483648 2147483647 5", "500 400 100 100"}) {
        SCOPED_TRACE(rect);
        remember(std::string(rect) + "\n#\n1251");
        open();
        const WindowRect shown = window->window_rect();
        // The edge is widened before the subtraction, since the difference of two 32-bit edges can
        // itself overflow 32 bits.
        EXPECT_GE(static_cast<std::int64_t>(shown.right) - shown.left, minimum_window_width);
        EXPECT_GE(static_cast<std::int64_t>(shown.bottom) - shown.top, minimum_window_height);
        // The window is destroyed before the next turn writes its memory file and opens another on
        // the same state.
        window.reset();
    }
}

// The menu bar shows every title on one line: a first run starts at the designed corner, wide
// enough for the bar; a remembered rectangle is kept even when it is narrower.
TEST_F(EditorWindowTest, AFirstRunShowsEveryMenuTitle) {
    // No memory file has been written, so this is a first run with the designed size.
    open();
    QMenuBar* bar = widget()->menuBar();
    ASSERT_EQ(bar->actions().size(), 11);
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    for (QAction* popup : bar->actions()) {
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(popup)))
            << popup->text().toStdString();
    }
    // QMenuBar names its overflow button so and shows it when titles do not fit. It is found by
    // that internal name, and a bar without such a button passes too.
    auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    EXPECT_TRUE(more == nullptr || !more->isVisible()) << "no \u00bb for hidden titles";
    // The corner and the height of 380 are fixed, but the width is checked as at least 580 because
    // the room the titles take depends on the font.
    WindowRect rect = window->window_rect();
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.bottom - rect.top, 380);
    EXPECT_GE(rect.right - rect.left, 580);
    window.reset();

    // This rectangle is 350 wide, less than the 580 of a first run, and its right edge must still
    // come back as 450: the widening is not applied to a remembered size.
    remember("100 50 450 350\n" + bg("празен") + "#\n1251");
    open();
    EXPECT_EQ(window->window_rect().right, 450);
}

TEST_F(EditorWindowTest, ExitAndTheCloseBoxWriteTheMemoryFileWithoutAQuestion) {
    for (bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "exit");
        // The file starts with a document path and code 1251. No document is open when the window
        // closes, so the rewritten file must hold the placeholder and the new code 128, with the
        // same rectangle.
        remember("100 50 500 350\n/old.txt#\n1251");
        open();
        state.edit_control->set_text("unsaved text");
        state.document.text_code = 128;
        if (close_box) {
            widget()->close();
        } else {
            QTest::keyClick(editor(), Qt::Key_1, Qt::ControlModifier);
            EXPECT_TRUE(widget()->isVisible());  // the close runs after the command
        }
        QTest::qWait(20);
        // A question about the unsaved text would be a modal window at this point.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(widget()->isVisible());
        EXPECT_EQ(memory(), "100 50 500 350\n" + bg("празен") + "#\n128");
        window.reset();
    }
}

TEST_F(EditorWindowTest, CloseGoesOnWhenTheMemoryFileCannotBeWritten) {
    fs::create_directories(folder);
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    memory_path = (folder / "blocker" / "kivo" / "pamet.slv").string();
    open();
    widget()->close();
    QTest::qWait(20);
    EXPECT_FALSE(widget()->isVisible());
}

TEST_F(EditorWindowTest, TimerTicksArriveUntilTheTimerIsStopped) {
    window = create_main_window(recording_proc, {20, 20, 420, 320}, base_caption);
    ticks.clear();
    window->start_timer(502, 5);
    // Waits for the ticks rather than a fixed time, which a loaded machine may not honour.
    EXPECT_TRUE(QTest::qWaitFor([] { return ticks.size() >= 3; }, 5000));
    window->stop_timer(502);
    std::size_t counted = ticks.size();
    EXPECT_GE(counted, 3u);
    // A vector of that many copies of 502 is compared, so a tick with another timer's number
    // fails.
    EXPECT_EQ(ticks, std::vector<std::uint16_t>(counted, 502));
    // 30 ms is six periods of the 5 ms timer, enough for one that still ran to add ticks.
    QTest::qWait(30);
    EXPECT_EQ(ticks.size(), counted);
}

TEST_F(EditorWindowTest, FilesDroppedOnTheEditorReachTheWindowInDropOrder) {
    window = create_main_window(recording_proc, {20, 20, 420, 320}, base_caption);
    window->show();
    ASSERT_TRUE(show_and_activate(widget()));
    auto* edit = widget()->findChild<QtEditControl*>();
    QMimeData files;
    // The first name has Cyrillic letters and comes later in the alphabet than b.txt, so both the
    // conversion to Windows-1251 and the kept drop order are visible in the result.
    files.setUrls({QUrl::fromLocalFile("/tmp/първи.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    dropped.clear();
    // A scroll area takes its drag events on the viewport, not on the outer widget. The enter
    // event has to be accepted, because Qt offers a drop only to a widget that accepted the drag.
    QApplication::sendEvent(edit->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(edit->viewport(), &drop);
    EXPECT_EQ(dropped, (std::vector<std::string>{bg("/tmp/първи.txt"), "/tmp/b.txt"}));
    // A text control would normally insert dropped addresses as text; the editor has to hand them
    // to the window and stay empty.
    EXPECT_EQ(edit->text_length(), 0);
}

TEST_F(EditorWindowTest, TheVoiceIsLoadedAtCreationAndReloadUndoesMenuChoices) {
    // Loading the voice reads files from the voice's folder, and the process must be back in its
    // own folder afterwards, or relative paths used later would lead elsewhere.
    const fs::path working_directory = fs::current_path();
    open();
    EXPECT_TRUE(state.voice_ready);
    EXPECT_TRUE(fs::exists(fs::path(state.engine->voice_folder) / voice_config_name));
    EXPECT_EQ(fs::current_path(), working_directory);
    EXPECT_TRUE(state.engine->buffers.samples);
    std::int32_t configured = state.engine->settings.utterance_length;
    // Adding 7 stands in for a choice from the menu: whatever the configured value is, the setting
    // now differs from it, so an equal value after the reload must have been set again from the
    // voice.
    state.engine->settings.utterance_length = configured + 7;
    route_command(state, command_id::reload_voice);
    EXPECT_EQ(state.engine->settings.utterance_length, configured);
}

TEST_F(EditorWindowTest, AVoiceThatCannotBeLoadedIsReportedOnceAndTheEditorGoesOn) {
    // No voice at all, and a voice whose unit table holds no unit, which could say nothing.
    fs::create_directories(folder / "no units");
    fs::copy(KIVO_SOURCE_VOICE_DIR, folder / "no units", fs::copy_options::recursive);
    // Opening with trunc empties the copied file, and the temporary stream closes it at once. The
    // rest of the voice stays complete, so the empty unit table is the one thing missing.
    std::ofstream(folder / "no units" / "edinici.txt", std::ios::trunc);
    for (const char* voice : {"no voice", "no units"}) {
        SCOPED_TRACE(voice);
        fs::path before = fs::current_path();
        fs::create_directories(folder / voice);
        fs::current_path(folder / voice);
        std::vector<std::string> boxes;
        // The message box blocks inside load_editor_voice, so a timer has to answer it from the
        // box's own event loop. Every 10 ms it looks for an open box, notes it and clicks OK.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Each box becomes "title|text|" and two digits: the first is 1 for the warning
                // icon, the second is 1 when OK is the single button. The expected "11" means both
                // hold.
                boxes.push_back(cp1251_from_qstring(box->windowTitle()) + "|" +
                                cp1251_from_qstring(box->text()) + "|" +
                                std::to_string(box->icon() == QMessageBox::Warning) +
                                std::to_string(box->standardButtons() == QMessageBox::Ok));
                box->button(QMessageBox::Ok)->click();
            }
        });
        watcher.start(10);
        // The assignment destroys the previous engine, so the state's plain pointer is set anew on
        // the next line before anything uses it.
        engine = make_editor_engine(nullptr, {folder / voice});
        state.engine = engine.get();
        EXPECT_FALSE(load_editor_voice(state));
        watcher.stop();
        // The folder is restored before the checks, so the later code and the clean-up do not run
        // from inside a folder that is to be removed.
        fs::current_path(before);
        EXPECT_FALSE(state.voice_ready);
        // The sample buffer must exist without a voice too, since the editor goes on using this
        // engine object.
        EXPECT_TRUE(state.engine->buffers.samples);
        EXPECT_EQ(boxes,
                  std::vector<std::string>{bg("Грешка!|Не мога да заредя гласа! Редакторът ще "
                                              "работи без говор.|11")});
    }
}

// When memory_exists is false no file is written, and stored_path then serves just as the label
// expected in the menu.
struct LastDocumentCase {
    const char* name;
    bool memory_exists;
    std::string stored_path;
    bool entry_expected;
};

TEST_F(EditorWindowTest, LastDocumentEntryStandsAboveExitUnlessThePathIsThePlaceholder) {
    // The placeholder counts only as a whole: with one more letter it is an ordinary path and gets
    // an entry. A first run gets an entry as well, but with an empty label, and it stays hidden.
    const LastDocumentCase cases[] = {
        {"first run", false, "", true},
        {"placeholder", true, bg("празен"), false},
        {"a document", true, bg("/home/ива/писмо.txt"), true},
        {"placeholder with more", true, bg("празенx"), true},
    };
    for (const LastDocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the memory file of the turn before, so a case without one really starts as a
        // first run.
        fs::remove_all(folder / "kivo");
        if (c.memory_exists) {
            remember("20 20 600 400\n" + c.stored_path + "#\n1251");
        }
        open();
        QList<QAction*> items = first_popup_items(window.get());
        ASSERT_GE(items.size(), 2);
        QAction* exit_item = items.last();
        EXPECT_EQ(command_of(exit_item), command_id::exit);
        QAction* above = items[items.size() - 2];
        if (c.entry_expected) {
            EXPECT_EQ(command_of(above), command_id::last_document);
            EXPECT_EQ(above->text().toStdString(), cp1251_to_utf8(c.stored_path));
            EXPECT_EQ(above->isVisible(), !c.stored_path.empty()) << "no nameless row";
            // The popup has ten rows of its own, and the entry makes eleven.
            EXPECT_EQ(items.size(), 11);
        } else {
            EXPECT_TRUE(above->isSeparator());
            EXPECT_EQ(items.size(), 10);
        }
        window.reset();
    }
}

TEST_F(EditorWindowTest, ARunThatEndsWithThePlaceholderLeavesNoEntryForTheNext) {
    open();
    // With eleven rows, index 9 is the one just above the exit item.
    ASSERT_EQ(command_of(first_popup_items(window.get())[9]),
              command_id::last_document);  // first run: empty label
    // Closing with no document open writes the placeholder to the memory file, so the second
    // open() reads it and leaves the entry out, unlike the first run, which had no file.
    widget()->close();
    QTest::qWait(10);
    window.reset();
    open();
    for (QAction* item : first_popup_items(window.get())) {
        EXPECT_NE(command_of(item), command_id::last_document);
    }
}

TEST_F(EditorWindowTest, CommandsOutsideTheTablesDoNothing) {
    remember("20 20 600 400\n" + bg("празен") + "#\n1251");
    open();
    ASSERT_TRUE(state.edit_control->set_text(bg("Добър ден").c_str()));
    // The selection, the geometry and the number of menu rows are set or noted beforehand, so that
    // a command which wrongly acts leaves a difference to find.
    state.edit_control->set_selection(1, 4);
    const QRect geometry = widget()->geometry();
    const qsizetype first_popup_size = first_popup_items(window.get()).size();
    int dialogs = 0;
    QTimer watcher;
    // A dialog opened by a command would block route_command for good. The timer closes it and
    // counts it, so the test fails at the count and does not hang.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    watcher.start(10);
    // Most of these stand right beside real commands: 8999 and 9001 around 9000, 9171 and 9173
    // around 9172, 204 and 206 around 205. The values 0 and 65535 are the ends of the 16-bit
    // range.
    for (std::uint16_t id : {0, 1, 2, 204, 206, 6999, 7011, 8999, 9001, 9009, 9011, 9064, 9067,
                             9133, 9171, 9173, 9999, 65535}) {
        route_command(state, id);
    }
    QTest::qWait(30);
    watcher.stop();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(text(), bg("Добър ден"));
    EXPECT_EQ(state.edit_control->selection().start, 1);
    EXPECT_EQ(state.edit_control->selection().end, 4);
    EXPECT_TRUE(widget()->isVisible());
    EXPECT_EQ(widget()->windowState(), Qt::WindowNoState);
    EXPECT_EQ(widget()->geometry(), geometry);
    EXPECT_EQ(window->title(), bg("КИВО 07.05.2004"));
    EXPECT_EQ(first_popup_items(window.get()).size(), first_popup_size);
    // The memory file is written at closing, so it must still hold exactly what remember() put
    // there.
    EXPECT_EQ(memory(), "20 20 600 400\n" + bg("празен") + "#\n1251");
}

TEST_F(EditorWindowTest, MenuInsertionGoesBeforeItsAnchorOrAtTheEndOfTheFirstPopup) {
    open();
    // The popup of a first run ends with 205 and 9073. Inserting 7000 before 9073 gives 205, 7000,
    // 9073; 7001 before 7000 gives 205, 7001, 7000, 9073. The second step shows that an inserted
    // item can itself be an anchor.
    window->insert_menu_item(9073, 7000, "a");
    window->insert_menu_item(7000, 7001, "b");
    // No item has the number 4242, so the new one goes to the end, after the exit item.
    window->insert_menu_item(4242, 7002, "c");
    QList<QAction*> items = first_popup_items(window.get());
    std::vector<std::uint16_t> tail;
    for (qsizetype i = items.size() - 5; i < items.size(); ++i) {
        tail.push_back(command_of(items[i]));
    }
    EXPECT_EQ(tail, (std::vector<std::uint16_t>{205, 7001, 7000, 9073, 7002}));
}

}  // namespace

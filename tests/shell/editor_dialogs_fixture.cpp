/*
 * Shares one editor window among the tests of a suite and helps them type, press accelerators and
 * answer modal dialogs. SetUpTestSuite() builds the state, the engine and the window once, and
 * SetUp() just empties the edit control, so other state carries over from test to test. A modal
 * dialog blocks the command that opens it, so its answer is queued beforehand with
 * when_dialog_opens().
 */
#include "tests/shell/editor_dialogs_fixture.h"

#include <unistd.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "engine/speech_engine.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"

std::unique_ptr<SpeechEngine> EditorDialogsTest::engine_;
std::unique_ptr<EditorState> EditorDialogsTest::editor_;
std::unique_ptr<MainWindow> EditorDialogsTest::window_;

namespace {

std::filesystem::path memory_folder() {
    return std::filesystem::temp_directory_path() /
           ("kivo_dialog_tests_" + std::to_string(::getpid()));
}

}  // namespace

void EditorDialogsTest::SetUpTestSuite() {
    std::filesystem::current_path(KIVO_SOURCE_VOICE_DIR);
    std::filesystem::create_directories(memory_folder());
    editor_ = std::make_unique<EditorState>();
    editor_->memory_file = (memory_folder() / "pamet.slv").string();
    engine_ = make_editor_engine(nullptr);
    editor_->engine = engine_.get();
    window_ = open_editor_window(*editor_);
    ASSERT_NE(window_, nullptr);
    QWidget* widget = window_widget();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
}

void EditorDialogsTest::TearDownTestSuite() {
    window_.reset();
    editor_.reset();
    engine_.reset();
    std::filesystem::remove_all(memory_folder());
}

void EditorDialogsTest::SetUp() {
    ASSERT_NE(editor_->edit_control, nullptr);
    editor_->edit_control->set_text("");
}

QWidget* EditorDialogsTest::window_widget() {
    // The cast looks at the actual window object, and gives null before the window is opened or
    // after it is destroyed.
    return dynamic_cast<QWidget*>(window_.get());
}

void EditorDialogsTest::wait_until_main_window_active() {
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QApplication::activeWindow() == window_widget(); }, 5000));
}

void EditorDialogsTest::when_dialog_opens(std::function<void(QWidget*)> action, bool now) {
    wait_until_main_window_active();  // before posting, so that no wait runs the action early
    // The timer fires in the dialog's event loop while the opening command is still blocked there.
    // action is moved in because this call returns before it runs; what action holds by reference
    // must live until then.
    QTimer::singleShot(0, [action = std::move(action), now] {
        if (!now) {
            static_cast<void>(
                QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        }
        QWidget* dialog = QApplication::activeModalWidget();
        // This returns from the lambda alone: the test is marked as failed but goes on, without
        // action having run.
        ASSERT_NE(dialog, nullptr);
        if (!now) {
            EXPECT_TRUE(
                QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000));
        }
        action(dialog);
    });
}

void EditorDialogsTest::type_text(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

void EditorDialogsTest::press_accelerator(char key) {
    wait_until_main_window_active();
    // Keys go to the focused widget as from a real keyboard, or to the window when nothing has the
    // focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window_widget();
    // Qt's codes for letters equal the ASCII capitals, so key is 'F' and not 'f'.
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::ControlModifier);
}

#pragma once
// One real editor window (offscreen) for the dialog tests, opened in the bundled voice folder
// with a memory file in a temporary folder of its own.

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

class MainWindow;
class SpeechEngine;
struct EditorState;

class EditorDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static EditorState& editor() { return *editor_; }
    // The main window's widget, to send keys to.
    static QWidget* window_widget();
    // Runs action on the modal dialog as soon as it is open; call before the command that
    // opens it. now: without waiting, before the dialog's event loop has run any timer.
    static void when_dialog_opens(std::function<void(QWidget*)> action, bool now = false);
    // Accelerators act only in the active main window, and activation arrives as an event.
    static void wait_until_main_window_active();
    static void press_accelerator(char key);
    // Types text into widget key by key, as a keyboard with any layout would.
    static void type_text(QWidget* widget, const QString& text);

    static std::unique_ptr<SpeechEngine> engine_;  // outlives the state that points to it
    static std::unique_ptr<EditorState> editor_;
    static std::unique_ptr<MainWindow> window_;  // destroyed before the editor's state
};

// Loaded into the real editor with LD_PRELOAD, so that a test can drive the editor it started
// as a child process: it reads one command a line from the descriptor KIVO_TYPIST_IN, acts on
// the editor's widgets as a user would, and answers on KIVO_TYPIST_OUT when done.
//
//   type TEXT      types the UTF-8 text into the focused editor, key by key
//   enter          presses Enter
//   ctrl KEY       presses Ctrl and the key (a capital letter or a digit)
//   command ID     chooses the menu item of the command
//   answer LABEL   clicks the button LABEL ('&' aside) of the open message box
//   report         answers "title=", "status=", "caret=", "length=" and "text=" lines (the
//                  text's first 1,000 characters as hex UTF-8)
//   question       answers "question=" and the text of the open message box, if any
//   click LABEL    clicks the button of the open message box that reads LABEL ("Да")
//
// "ready" comes once the window is up. Every command is answered by "ok" (after it has run, or
// while the modal dialog it opened is open) or "error".

#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int reply_fd = -1;
std::string pending;

void reply(const std::string& text) {
    std::string line = text + "\n";
    [[maybe_unused]] ssize_t written = ::write(reply_fd, line.data(), line.size());
}

QMainWindow* editor_window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

QPlainTextEdit* editor() {
    QMainWindow* window = editor_window();
    return window ? window->findChild<QPlainTextEdit*>() : nullptr;
}

void press(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

bool choose_command(unsigned id) {
    QMainWindow* window = editor_window();
    if (window == nullptr) {
        return false;
    }
    for (QAction* popup : window->menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) {
            if (item->property("kivo_command").toUInt() == id && !item->isSeparator()) {
                item->trigger();
                return true;
            }
        }
    }
    return false;
}

bool answer(const std::string& label) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
        return false;
    }
    for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove(u'&') == QString::fromStdString(label)) {
            button->click();
            return true;
        }
    }
    return false;
}

std::string hex_of(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

void report() {
    QMainWindow* window = editor_window();
    QPlainTextEdit* edit = editor();
    if (window == nullptr || edit == nullptr) {
        reply("error");
        return;
    }
    reply("title=" + window->windowTitle().toStdString());
    QString status;
    if (QStatusBar* bar = window->findChild<QStatusBar*>()) {
        if (QLabel* label = bar->findChild<QLabel*>()) {
            status = label->text();
        }
    }
    reply("status=" + status.toStdString());
    reply("caret=" + std::to_string(edit->textCursor().position()));
    // A long text is told by its length and its first characters.
    QString text = edit->toPlainText();
    reply("length=" + std::to_string(text.size()));
    reply("text=" + hex_of(text.left(1000).toUtf8()));
}

QMessageBox* open_box() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

bool click(const std::string& label) {
    QMessageBox* box = open_box();
    if (box == nullptr) {
        return false;
    }
    for (QAbstractButton* button : box->buttons()) {
        // The warning box's OK is Qt's own, in whatever words the translation gives it.
        bool ok = label == "OK" && box->standardButton(button) == QMessageBox::Ok;
        if (ok || button->text().remove('&') == QString::fromUtf8(label)) {
            // After the answer: the box's own loop ends once the click is handled.
            QTimer::singleShot(0, button, [button] { button->click(); });
            return true;
        }
    }
    return false;
}

bool run(const std::string& line) {
    std::size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    QPlainTextEdit* edit = editor();
    if (verb == "type" && edit != nullptr) {
        for (QChar c : QString::fromUtf8(rest)) {
            press(edit, Qt::Key_unknown, QString(c));
        }
        return true;
    }
    if (verb == "enter" && edit != nullptr) {
        press(edit, Qt::Key_Return, QStringLiteral("\r"));
        return true;
    }
    if (verb == "ctrl" && edit != nullptr && rest.size() == 1) {
        editor_window()->activateWindow();
        if (!QTest::qWaitForWindowActive(editor_window())) {
            return false;
        }
        QTest::keyClick(edit, static_cast<Qt::Key>(rest[0]), Qt::ControlModifier);
        return true;
    }
    if (verb == "command") {
        return choose_command(static_cast<unsigned>(std::strtoul(rest.c_str(), nullptr, 10)));
    }
    if (verb == "answer") {
        return answer(rest);
    }
    if (verb == "report") {
        report();
        return true;
    }
    if (verb == "question") {
        QMessageBox* box = open_box();
        reply("question=" + (box ? box->text().replace('\n', ' ').toStdString() : std::string()));
        return true;
    }
    if (verb == "click") {
        return click(rest);
    }
    return false;
}

void read_commands(int fd) {
    char bytes[4096];
    ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n <= 0) {
        return;
    }
    pending.append(bytes, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        // Both from the event loop, in this order: the answer comes once the command has run,
        // or, when it opened a modal dialog, from the dialog's own loop while it is open.
        auto done = std::make_shared<bool>(true);
        QTimer::singleShot(0, [line, done] { *done = run(line); });
        QTimer::singleShot(0, [done] { reply(*done ? "ok" : "error"); });
    }
}

void start_typist() {
    const char* in = std::getenv("KIVO_TYPIST_IN");
    const char* out = std::getenv("KIVO_TYPIST_OUT");
    if (in == nullptr || out == nullptr) {
        return;
    }
    int fd = std::atoi(in);
    reply_fd = std::atoi(out);
    // Commands are taken once the editor's window is up; "ready" says so.
    auto* waiting = new QTimer(QCoreApplication::instance());
    QObject::connect(waiting, &QTimer::timeout, [waiting, fd] {
        if (editor() == nullptr) {
            return;
        }
        waiting->deleteLater();
        auto* notifier =
            new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [fd] { read_commands(fd); });
        reply("ready");
    });
    waiting->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start_typist)

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QUrl>

#include "platform/application.h"
#include "platform/qt/qt_text.h"

void start_platform(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
    // The window procedure ends the loop itself, when the main window is destroyed.
    QApplication::setQuitOnLastWindowClosed(false);
}

int run_message_loop() {
    return QApplication::exec();
}

void post_quit_message(int exit_code) {
    QCoreApplication::exit(exit_code);
}

ScreenSize screen_size() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    return {screen->geometry().width(), screen->geometry().height()};
}

namespace {
std::int32_t beeps = 0;
}

void beep() {
    ++beeps;
    QApplication::beep();
}

std::int32_t beep_count() {
    return beeps;
}

bool shell_open(const char* path) {
    QString file =
        QDir::current().absoluteFilePath(qstring_from_cp1251(path != nullptr ? path : ""));
    // Like the shell's "open", a missing file is an error, not something to hand a browser.
    if (!QFileInfo::exists(file)) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

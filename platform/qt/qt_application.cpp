#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QUrl>
#include <clocale>
#include <optional>

#include "platform/application.h"
#include "platform/qt/qt_text.h"

namespace {

// The quit goes to the editor's own loop only: QCoreApplication::exit would also end every
// modal loop started after it. A quit posted before the loop runs ends the loop at once.
QEventLoop* running_loop = nullptr;
std::optional<int> posted_quit;

}  // namespace

void start_platform(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
    // Qt takes the user's locale for the C library too; numbers in our files and traces are
    // always written with a decimal point, whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own dialogs and buttons speak Bulgarian too, where its translation is installed.
    auto* translator = new QTranslator(QApplication::instance());
    if (translator->load(QLocale(QLocale::Bulgarian), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
    // The window procedure ends the loop itself, when the main window is destroyed.
    QApplication::setQuitOnLastWindowClosed(false);
}

int run_message_loop() {
    if (posted_quit) {
        int exit_code = *posted_quit;
        posted_quit.reset();
        return exit_code;
    }
    QEventLoop loop;
    running_loop = &loop;
    int exit_code = loop.exec();
    running_loop = nullptr;
    return exit_code;
}

void post_quit_message(int exit_code) {
    if (running_loop != nullptr) {
        running_loop->exit(exit_code);
    } else {
        posted_quit = exit_code;
    }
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

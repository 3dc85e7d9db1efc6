#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>
#include <clocale>
#include <csignal>
#include <functional>
#include <optional>
#include <utility>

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

namespace {

int signal_pipe[2] = {-1, -1};
std::function<void()> termination_handler;

void note_termination_signal(int) {
    char byte = 1;
    // Only async-signal-safe work here; a full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

void close_open_dialogs() {
    // A dialog that refuses to close must not hold the loop here.
    for (int tries = 0; tries < 16; ++tries) {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        dialog->close();
    }
}

}  // namespace

void on_termination_signal(std::function<void()> handler) {
    termination_handler = std::move(handler);
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        close_open_dialogs();
        if (termination_handler != nullptr) {
            termination_handler();
        }
    });
    struct sigaction action {};
    action.sa_handler = note_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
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

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the configuration it parsed until the process ends; LeakSanitizer would
// report it at the exit of every program that read fonts with a configuration folder of its
// own (HOME or XDG_CONFIG_HOME in a test's temporary folder).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

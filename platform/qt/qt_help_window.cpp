/*
 * Shows a local help document in one window that is reused from call to call.
 */
#include "platform/qt/qt_help_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "platform/help_window.h"
#include "platform/main_window.h"
#include "platform/qt/qt_text.h"

namespace {

// Becomes null by itself when the window is closed and deletes itself, so the next call builds a
// new one instead of using a dangling pointer.
QPointer<QtHelpWindow> help_window;

}  // namespace

QtHelpWindow::QtHelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setOpenExternalLinks(true);
    // The title is in the document, so it can be read only after the source has changed.
    connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
}

QtHelpWindow* QtHelpWindow::current() {
    return help_window;
}

bool show_help_document(MainWindow* owner, const char* path) {
    QFileInfo file(qstring_from_cp1251(path != nullptr ? path : ""));
    if (!file.isFile()) {
        return false;
    }
    if (!help_window) {
        // Owned by the main window, so it closes with it, yet a window of its own.
        help_window = new QtHelpWindow(dynamic_cast<QWidget*>(owner));
    }
    // A missing file has returned false above, leaving an open window as it was.
    help_window->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    help_window->showMaximized();
    help_window->raise();
    help_window->activateWindow();
    return true;
}

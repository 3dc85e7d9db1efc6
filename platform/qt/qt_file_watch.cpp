/*
 * Folds the change signals for one file and its folder into a single callback: watch swaps the
 * watched paths, and each signal goes through note_change to a timer that calls changed_ when it
 * runs out.
 */
#include "platform/qt/qt_file_watch.h"

#include <QFileInfo>

namespace {

constexpr int settle_ms = 150;

}  // namespace

QtFileWatch::QtFileWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle_ms);
    connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { note_change(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { note_change(); });
}

void QtFileWatch::watch(const std::string& name) {
    if (!watcher_.files().isEmpty() || !watcher_.directories().isEmpty()) {
        watcher_.removePaths(watcher_.files() + watcher_.directories());
    }
    file_ = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
    if (!file_.isEmpty()) {
        // The folder is watched even while the file does not exist, so its later creation is
        // noticed.
        watcher_.addPath(QFileInfo(file_).absolutePath());
        watcher_.addPath(file_);
    }
}

void QtFileWatch::note_change() {
    // A file replaced by a rename is no longer watched; its successor is.
    if (!file_.isEmpty() && !watcher_.files().contains(file_) && QFileInfo::exists(file_)) {
        watcher_.addPath(file_);
    }
    // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one call at about
    // 350 ms.
    settle_.start();
}

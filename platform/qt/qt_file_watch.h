#pragma once
// Watches one file for the main window: its own changes and those of its folder, so that a
// rename over the file (how most programs save) is seen as well. A burst of changes is told
// once, a moment after it ends.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class QtFileWatch : public QObject {
public:
    QtFileWatch(std::function<void()> changed, QObject* parent);
    // A file-system name; empty watches nothing.
    void watch(const std::string& name);

private:
    void note_change();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString file_;
};

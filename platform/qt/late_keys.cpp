#include "platform/qt/late_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <memory>

namespace {

// Where the window system would deliver a key pressed now.
QWidget* key_target() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    }
    return QApplication::focusWidget();
}

bool is_menu(const QWidget* widget) {
    return qobject_cast<const QMenu*>(widget) != nullptr ||
           qobject_cast<const QMenuBar*>(widget) != nullptr;
}

}  // namespace

bool redeliver_late_key(QObject* receiver, QEvent* event) {
    // The bridge's own posts are the only key events that are not spontaneous and come to a
    // widget that has lost the keys to a menu.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        event->spontaneous() || !receiver->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(receiver);
    QWidget* target = key_target();
    // A key the target leaves goes on to its parents; that is no late key.
    if (target == nullptr || target == widget || widget->isAncestorOf(target) ||
        (widget->isVisible() && !is_menu(widget) && !is_menu(target))) {
        return false;
    }
    std::unique_ptr<QEvent> moved(event->clone());
    QCoreApplication::sendEvent(target, moved.get());
    return true;
}

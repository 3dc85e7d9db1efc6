#pragma once
// A screen reader sees every key first: Qt's accessibility bridge holds each key press until
// the reader has answered and then posts it to the widget that had the focus when the key was
// pressed. Keys typed quickly in a menu would so reach a menu that has closed meanwhile, or the
// text while a menu is open, and the menu bar would keep the focus. A late key goes where a
// key pressed now would go.

#include <QEvent>
#include <QObject>

// True when the event was a late key and has been delivered to where the keys go now; the
// caller then drops the original.
bool redeliver_late_key(QObject* receiver, QEvent* event);

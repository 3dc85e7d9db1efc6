/*
 * Shows one line of text in a label that fills the bar; the caller has to place the bar again
 * whenever the client area changes size.
 */
#include "platform/qt/qt_status_bar.h"

#include "platform/qt/qt_text.h"

QtStatusBar::QtStatusBar(QWidget* client, const char* text)
    : QStatusBar(client), shown_(new QLabel(this)) {
    setSizeGripEnabled(false);
    addWidget(shown_, 1);
    set_text(text);
}

void QtStatusBar::set_text(const char* text) {
    shown_->setText(qstring_from_cp1251(text != nullptr ? text : ""));
}

std::string QtStatusBar::text() const {
    return cp1251_from_qstring(shown_->text());
}

void QtStatusBar::place_along_bottom() {
    QWidget* client = parentWidget();
    int bar_height = sizeHint().height();
    // With a client 600 high and a bar of 22, the top is at 578.
    setGeometry(0, client->height() - bar_height, client->width(), bar_height);
}

void QtStatusBar::set_name(const char* name) {
    const QString text = qstring_from_cp1251(name != nullptr ? name : "");
    if (accessibleName() != text) {  // a screen reader hears every change
        setAccessibleName(text);
    }
}

std::int32_t QtStatusBar::height() const {
    // Read from the geometry, as calling height() here would call this method again.
    return geometry().height();
}

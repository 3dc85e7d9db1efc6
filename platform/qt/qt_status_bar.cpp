#include "platform/qt/qt_status_bar.h"

#include "platform/qt/qt_text.h"

QtStatusBar::QtStatusBar(QWidget* client, const char* text)
    : QStatusBar(client), shown_(new QLabel(this)) {
    setSizeGripEnabled(false);
    addWidget(shown_, 1);
    set_text(0, text);
}

void QtStatusBar::set_text(std::int32_t part, const char* text) {
    std::string bytes = text != nullptr ? text : "";
    if (part == status_part_simple) {
        simple_text_ = bytes;
    } else if (part == 0) {
        shown_->setText(qstring_from_cp1251(bytes));
    }
}

std::string QtStatusBar::text(std::int32_t part) const {
    if (part == status_part_simple) {
        return simple_text_;
    }
    return part == 0 ? cp1251_from_qstring(shown_->text()) : std::string();
}

void QtStatusBar::place_along_bottom() {
    QWidget* client = parentWidget();
    int bar_height = sizeHint().height();
    setGeometry(0, client->height() - bar_height, client->width(), bar_height);
}

std::int32_t QtStatusBar::height() const {
    return geometry().height();
}

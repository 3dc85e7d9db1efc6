#pragma once
// StatusBar over QStatusBar with one permanent label; placed by hand inside the client area.

#include <QLabel>
#include <QStatusBar>
#include <string>

#include "platform/status_bar.h"

class QtStatusBar final : public QStatusBar, public StatusBar {
public:
    QtStatusBar(QWidget* client, const char* text);

    void set_text(std::int32_t part, const char* text) override;
    std::string text(std::int32_t part) const override;
    void place_along_bottom() override;
    std::int32_t height() const override;

private:
    QLabel* shown_;
    std::string simple_text_;
};

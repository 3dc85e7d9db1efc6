#pragma once
// StatusBar over QStatusBar with one permanent label; placed by hand inside the client area.

#include <QLabel>
#include <QStatusBar>
#include <string>

#include "platform/status_bar.h"

class QtStatusBar final : public QStatusBar, public StatusBar {
public:
    QtStatusBar(QWidget* client, const char* text);

    void set_text(const char* text) override;
    std::string text() const override;
    void place_along_bottom() override;
    std::int32_t height() const override;
    void set_name(const char* name) override;

private:
    QLabel* shown_;
};

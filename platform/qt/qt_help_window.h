#pragma once
// The help window over QTextBrowser.

#include <QTextBrowser>

class QtHelpWindow final : public QTextBrowser {
public:
    explicit QtHelpWindow(QWidget* parent);
    // The window shown last by show_help_document, or none.
    static QtHelpWindow* current();
};

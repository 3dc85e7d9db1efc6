#pragma once
// Dialog over QDialog, laid out from a DialogLayout and steered by its procedure.

#include <QDialog>
#include <map>

#include "platform/template_dialog.h"

class QWidget;

class QtTemplateDialog final : public QDialog, public Dialog {
public:
    QtTemplateDialog(QWidget* owner, const DialogLayout& layout, DialogProcedure procedure);

    void set_item_text(std::int32_t id, const char* text) override;
    std::int32_t item_text(std::int32_t id, char* buffer, std::int32_t size) const override;
    void set_title(const char* text) override;
    std::string title() const override;
    void end(std::int32_t result) override;

    // Sends init, then runs the modal loop.
    std::int32_t run();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;  // Escape and the close box

private:
    QWidget* make_control(const DialogControl& control, QFont font);
    void send_command(std::uint32_t command);
    void focus_first_tab_stop();

    DialogProcedure procedure_;
    std::map<std::int32_t, QWidget*> items_;
    std::vector<QWidget*> tab_order_;
    std::int32_t default_button_ = -1;
};

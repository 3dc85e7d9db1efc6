#pragma once
// Runs the dialogs of the program's templates (resources/dialog_templates.h), owned by the
// main window.

#include <cstdint>

#include "platform/template_dialog.h"
#include "resources/dialog_templates.h"

class MainWindow;

DialogLayout dialog_layout(const DialogTemplate& dialog_template);

// The dialog's result; -1 when there is no such template or the dialog could not be made.
std::int32_t run_template_dialog(MainWindow* owner, std::uint16_t template_id,
                                 DialogProcedure procedure);

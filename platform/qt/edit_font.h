#pragma once
// The editor's font record and Qt's font, both ways.

#include <QFont>

#include "platform/edit_control.h"

QFont qfont_of(const EditFont& font);
EditFont edit_font_of(const QFont& font);

/*
 * Converts between EditFont, whose face name is Windows-1251 bytes in a fixed array, and QFont.
 */
#include "platform/qt/edit_font.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "platform/qt/qt_text.h"

QFont qfont_of(const EditFont& font) {
    // strnlen stops at the array's end, so a name that fills it without a terminating zero is
    // still read within bounds.
    std::string face(font.face, strnlen(font.face, sizeof font.face));
    QFont chosen(QString::fromStdString(cp1251_to_utf8(face)), std::max(1, font.point_size));
    // QFont accepts weights from 1 to 1000 only.
    chosen.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    chosen.setItalic(font.italic);
    chosen.setUnderline(font.underline);
    chosen.setStrikeOut(font.strikeout);
    return chosen;
}

EditFont edit_font_of(const QFont& font) {
    EditFont result;
    std::string face = cp1251_from_qstring(font.family());
    std::strncpy(result.face, face.c_str(), sizeof result.face - 1);
    // pointSize() is -1 for a font sized in pixels; 10 then stands in.
    result.point_size = font.pointSize() > 0 ? font.pointSize() : 10;
    result.weight = font.weight();
    result.italic = font.italic();
    result.underline = font.underline();
    result.strikeout = font.strikeOut();
    return result;
}

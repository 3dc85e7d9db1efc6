#include "platform/qt/text_sanitizing.h"

#include <QList>

#include "platform/cp1251.h"

QString keep_cp1251_characters(const QString& text) {
    bool clean = true;
    for (QChar unit : text) {
        char16_t u = unit.unicode();
        if (u == 0 || (unicode_to_cp1251(u) == '?' && u != '?' && u != 0x2029)) {
            clean = false;
            break;
        }
    }
    if (clean) {
        return text;
    }
    QString kept;
    kept.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        bool kept_as_is = cp != 0 && (cp == 0x2029 || cp == '?' || unicode_to_cp1251(cp) != '?');
        kept += kept_as_is ? QString::fromUcs4(&cp, 1) : QStringLiteral("?");
    }
    return kept;
}

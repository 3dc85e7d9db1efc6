/*
 * Replaces each zero character with '?', so the text keeps its length.
 */
#include "platform/qt/text_sanitizing.h"

QString without_zero_characters(const QString& text) {
    if (!text.contains(QChar(u'\0'))) {
        return text;
    }
    QString kept = text;
    kept.replace(QChar(u'\0'), QChar(u'?'));
    return kept;
}

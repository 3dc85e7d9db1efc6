/*
 * Converts text between Windows-1251 bytes and QString: one character per byte on the way in,
 * through UTF-8 on the way out, which local file paths also take.
 */
#include "platform/qt/qt_text.h"

#include <QUrl>

#include "platform/cp1251.h"

QString qstring_from_cp1251(std::string_view text) {
    QString unicode(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        unicode[static_cast<qsizetype>(i)] =
            QChar(cp1251_to_unicode(static_cast<unsigned char>(text[i])));
    }
    return unicode;
}

std::string cp1251_from_qstring(const QString& text) {
    return utf8_to_cp1251(text.toStdString());
}

std::vector<std::string> local_files_of(const QMimeData* data) {
    std::vector<std::string> files;
    if (data != nullptr && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files.push_back(cp1251_from_qstring(url.toLocalFile()));
            }
        }
    }
    return files;
}

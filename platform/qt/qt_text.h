#pragma once
// Windows-1251 texts at the Qt boundary.

#include <QMimeData>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

QString qstring_from_cp1251(std::string_view text);
std::string cp1251_from_qstring(const QString& text);
// The local files a drag carries, as Windows-1251 paths.
std::vector<std::string> local_files_of(const QMimeData* data);

#pragma once
// Text entering the editor from the keyboard, an input method, the clipboard or a drop keeps
// only characters Windows-1251 has: any other becomes '?', so the widget shows what the byte
// image holds.

#include <QString>

QString keep_cp1251_characters(const QString& text);

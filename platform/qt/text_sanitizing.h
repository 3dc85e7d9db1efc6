#pragma once
// Text entering the editor from the keyboard, an input method, the clipboard or a drop keeps
// every character but the zero character, which would end the text when it is read again: it
// becomes '?'.

#include <QString>

QString without_zero_characters(const QString& text);

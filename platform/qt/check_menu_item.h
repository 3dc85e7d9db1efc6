#pragma once
// A menu item that carries a check mark, as a screen reader is told of it: a check box, checked
// or not, so that an unticked choice says so. Qt's own menu items pass on only "checked".

#include <QAccessible>

// Installed once, before the first window is shown.
void install_check_menu_items();

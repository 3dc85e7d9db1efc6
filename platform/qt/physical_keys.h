#pragma once
// The Latin letter or digit a key carries on a Latin (US) layout, found from its scan code, so
// that Ctrl accelerators work by the key's place when the active layout is Cyrillic.

#include <QKeyEvent>
#include <optional>

// The key as a Latin layout places it, when the event comes from a letter or digit key that the
// active layout gives another character (a Bulgarian layout's "г" on the G key); nothing for
// keys that already carry a Latin letter or digit, and for every other key.
std::optional<Qt::Key> latin_key_of(const QKeyEvent& event);

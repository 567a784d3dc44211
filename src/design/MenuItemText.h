#pragma once

#include <QString>

namespace mv {

// User text (a name, a title, an undo entry's label) as a menu item's text, so that the menu
// shows it as typed: a menu takes a lone "&" for a mnemonic mark and does not draw it, and what
// follows a tab goes to the shortcut column. Every menu item built from user text goes through
// here; fixed texts of our own do not need it.
[[nodiscard]] QString menuItemText(QString text);

} // namespace mv

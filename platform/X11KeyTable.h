#pragma once

#include <QList>

// Windows virtual-key codes as X keysyms. The program keeps Windows key codes in its settings
// (hot key) and in its logic; this table is the one place that knows which keysyms stand for them.
namespace X11KeyTable {

// Keysyms of the keys that a virtual-key code stands for (both Shift keys for 16, both Super keys
// for 91 and 92 each one); empty for mouse buttons, unassigned codes and codes above 127.
[[nodiscard]] QList<quint32> keysymsFor(int virtualKey);

// Virtual-key codes 1 to 127 that the keyboard table covers (mouse buttons are not keys).
inline constexpr int FirstCode = 1;
inline constexpr int LastCode = 127;

} // namespace X11KeyTable

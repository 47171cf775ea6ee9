#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The window's pictures, drawn as simple line glyphs so that they stay sharp at any scale.
enum class Glyph {
    Lock, NewRecord, Copy, Paste, Delete, Menu, Search, Calc, Dropdown, Clear, Close, Save, Alert,
    Backup, BackupDone, BackupOff, CopyStackOff, CopyStackValue, CopyStackRecord, CopyStackInUse, ArrowDown, ArrowUp, NewFile, OpenFile, RestoreFile,
    Padlock, Bell, Clock, Pencil, Number, NumberAscending, Trash, Key, PinPad, Program,
};

[[nodiscard]] QPixmap GlyphPixmap(Glyph glyph, QSize size);
[[nodiscard]] QIcon GlyphIcon(Glyph glyph, int size);

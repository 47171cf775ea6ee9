#pragma once

#include <QString>
#include <QStringList>

// Starting the program when the user logs in: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, ~/.config when unset), the desktop's counterpart
// of a run key.
namespace Autostart {

// Path of the entry for the program name.
[[nodiscard]] QString EntryPath(const QString &name);

// The entry's text: it runs program with arguments, each quoted as the desktop-entry format asks.
[[nodiscard]] QString EntryText(const QString &name, const QString &program, const QStringList &arguments);

// Writes the entry (on) or removes it (off). Empty on success, else the entry's path and the
// system's reason.
[[nodiscard]] QString SetEnabled(bool on, const QString &name, const QString &program, const QStringList &arguments);

} // namespace Autostart

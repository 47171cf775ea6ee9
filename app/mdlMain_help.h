#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The help pages beside the program and files dropped on the main window.
namespace mdlMain {

// The help page of a language (0 the first of the language file) at a topic: "help" & language + 1
// & ".html" in the program folder, as a local file address whose "#" stays even for no topic.
[[nodiscard]] QUrl HelpAddress(const QString &programFolder, int language, const QString &topic);

// Opens the help page of the chosen language (setting "Lang") at a topic: "" the start,
// "Settings", "backup".
void ShowHelp(const QString &topic);

// The first dropped item, when it is an existing local file or folder, opens as a database on
// its lock panel; the rest is ignored.
void OpenDroppedFile(const QList<QUrl> &urls);

} // namespace mdlMain

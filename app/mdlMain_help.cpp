/*
 * Builds the address of a help page for a given language and opens it through the shell, reporting
 * any failure to the user. It also opens the first dropped local path as another database.
 * ShowHelp reads the language setting and uses 0 when that setting is not a non-negative number.
 */
#include "app/mdlMain_help.h"
#include "foundation/SettingKeys.h"

#include "app/mdlMain_lifecycle.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"

namespace mdlMain {

QUrl HelpAddress(const QString &programFolder, int language, const QString &topic)
{
    // Language 0 gives "help1.html" and language 2 gives "help3.html", both in the program folder.
    QUrl address = QUrl::fromLocalFile(programFolder + QStringLiteral("/help") + QString::number(language + 1)
                                       + QStringLiteral(".html"));
    // A null fragment would drop the "#"; an empty one keeps it.
    address.setFragment(topic.isNull() ? QStringLiteral("") : topic);
    return address;
}

void ShowHelp(const QString &topic)
{
    bool numeric = false;
    const int language = mdlINI::Settings().value(Setting::Language).toString().toInt(&numeric);
    // A setting of "x" or "-2" falls back to language 0.
    const QUrl address = HelpAddress(api::ProgramFolder(), numeric && language >= 0 ? language : 0, topic);
    const QString failure = api::ShellOpen(address.toString(QUrl::FullyEncoded));
    if (!failure.isEmpty())
        api::ReportError(nullptr, failure);
}

void OpenDroppedFile(const QList<QUrl> &urls)
{
    // Only the first URL counts; a non-local first item ends the drop even when later items are
    // local.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    if (api::PathExists(path))
        OpenOtherDatabase(path);
}

} // namespace mdlMain

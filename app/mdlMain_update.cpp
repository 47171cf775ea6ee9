/*
 * Runs the start-up check for a newer version. It fetches the version file with a download client
 * owned by the application, reads the answer into the start-up state's last version, and shows a
 * tray balloon with a download link when an update is needed. The client sits in a guarded pointer
 * in the update-check state, whose destructor deletes a request still out; the completion handler
 * schedules the client's own deletion, after which that pointer reads null.
 */
#include "app/mdlMain_update.h"

#include "app/internal/StateAccess.h"
#include "app/mdlIcon.h"
#include "app/mdlMain_startup.h"
#include "foundation/Ansi.h"
#include "foundation/SettingKeys.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsDownload.h"

#include <QCoreApplication>

UpdateCheckState::~UpdateCheckState()
{
    // A client already deleted leaves the guarded pointer null, and deleting null does nothing.
    delete client.data();
}

namespace mdlMain {

bool UpdateCheckOn()
{
    return mdlINI::SettingOn(Setting::CheckUpdates);
}

std::optional<UpdateNotice> ReadVersionAnswer(const QByteArray &body)
{
    clsVersion &version = Startup().LastVersion;
    // Gives nothing when the body cannot be read or names no newer version; either way the shared
    // last version holds what was read.
    if (!version.Read(Ansi::fromAnsi(body)) || !version.NeedUpdate)
        return std::nullopt;
    const QString description =
        version.Description.isEmpty() ? mdlLocalize::Translate(Msg::NewVersionBringsImprovements) : version.Description;
    return UpdateNotice{mdlLocalize::Translate(Msg::NewVersionIsAvailable, version.NewVer) + QStringLiteral("\r\n")
                            + description + QLatin1Char(' ') + mdlLocalize::Translate(Msg::ClickToDownload),
                        version.DownloadLink};
}

void CheckUpdates()
{
    if (!UpdateCheckOn())
        return;
    auto *client = new clsDownload(QCoreApplication::instance());
    client->ReadProxySettings();
    QObject::connect(client, &clsDownload::Complete, client, [client](const HttpData &data, bool, const QString &) {
        // The client is the sender: it goes once its signal has returned. Whatever came back is
        // read; a failed check shows nothing.
        client->deleteLater();
        if (const std::optional<UpdateNotice> notice = ReadVersionAnswer(data.bodies.value(0)))
            mdlIcon::ShowTrayBalloon(notice->text, false, false, QStringLiteral("download"), true, notice->link);
    });
    // Kept here so that the state's destructor can delete a request whose answer has not yet come.
    Startup().updateCheck.client = client;
    client->Download({Startup().VersionFileUrl}, QStringLiteral("download"));
}

} // namespace mdlMain

#include "mainwindow/frmMain.h"
#include "foundation/SettingKeys.h"

#include "app/mdlIcon.h"
#include "app/mdlMain_startup.h"
#include "foundation/Ansi.h"
#include "foundation/VbConv.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsDownload.h"
#include "tools/frmAbout.h"

#include <QLabel>

clsDownload *frmMain::NewHttpClient()
{
    auto *client = new clsDownload(this);
    client->ReadProxySettings();
    connect(client, &clsDownload::Complete, this, [this, client](const HttpData &data, bool failed, const QString &tag) {
        // The client is the sender: it goes once its signal has returned.
        client->deleteLater();
        HTTP_Complete(data, failed, tag);
    });
    HTTP = client;
    return client;
}

void frmMain::CheckUpdates()
{
    const QVariant setting = mdlINI::Settings().value(Setting::CheckUpdates);
    // A number other than 0 turns the check on; any other text turns it off.
    const bool on = setting.typeId() == QMetaType::Bool ? setting.toBool()
                                                         : VbConv::ToDouble(setting.toString()).value_or(0) != 0;
    if (!on)
        return;
    NewHttpClient()->Download({mdlMain::Startup().VersionFileUrl}, QStringLiteral("download"));
}

void frmMain::HTTP_Complete(const HttpData &Data, [[maybe_unused]] bool IsError, const QString &Tag)
{
    if (Tag != QLatin1String("download"))
        return;
    // Whatever came back is read; a failed check shows nothing.
    clsVersion &version = mdlMain::Startup().LastVersion;
    if (!version.Read(Ansi::fromAnsi(Data.bodies.value(0))) || !version.NeedUpdate)
        return;
    const QString body = version.Description.isEmpty() ? mdlLocalize::Translate(Msg::NewVersionBringsImprovements) : version.Description;
    const QString notice = mdlLocalize::Translate(Msg::NewVersionIsAvailable, version.NewVer) + QStringLiteral("\r\n") + body
                           + QLatin1Char(' ') + mdlLocalize::Translate(Msg::ClickToDownload);
    mdlIcon::ShowTrayBalloon(notice, false, false, QStringLiteral("download"), true, version.DownloadLink);
}

void frmMain::ShowAbout()
{
    if (About == nullptr)
        About = new frmAbout(this);
    About->Form_Load(mdlMain::Startup().LastVersion);
    api::ShowModalForm(About);
}

void frmMain::setBackupIcon(int shown, const QString &tip)
{
    for (int i = 0; i < int(pctBackup.size()); ++i) {
        QLabel *icon = pctBackup.at(std::size_t(i));
        icon->setVisible(i == shown);
        icon->setToolTip(i == shown ? tip : QString());
    }
}

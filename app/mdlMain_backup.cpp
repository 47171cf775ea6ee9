#include "app/mdlMain_backup.h"

#include "app/mdlIcon.h"
#include "app/mdlMain.h"
#include "app/mdlMain_help.h"
#include "app/mdlMain_timers.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/VbLike.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "foundation/ShellHooks.h"
#include "tools/clsDownload.h"
#include "tools/frmBackup.h"

#include <QCoreApplication>

namespace mdlMain {
namespace {

ContextSlot<BackupState> g_backup("mdlMain::Backup()");

const QString CRLF = QStringLiteral("\r\n");

// The time of the next daily backup, as the messages name it.
QString nextBackupText(double from)
{
    return VbDate::GeneralDateText(from + 1.0);
}

} // namespace

} // namespace mdlMain

BackupState::~BackupState()
{
    delete client.data();
}

namespace mdlMain {

BackupState &Backup()
{
    return g_backup.get();
}

BackupState *SetBackup(BackupState *state)
{
    return g_backup.install(state);
}

BackupIcon BackupStatusFor(bool hasPath, const DatabaseFile::Header &header, bool pending)
{
    if (!hasPath)
        return {};
    if (header.BackupEnabled == 0)
        return {0, mdlLocalize::Translate(Msg::BackupOffTip)};
    if (pending)
        return {2, mdlLocalize::Translate(Msg::SendingBackupTip)};
    if (header.LastUploadDone != 0 && header.LastUploadDone == header.LastUploadStart)
        return {1, mdlLocalize::Translate(Msg::BackupOnTip, nextBackupText(header.LastUploadDone))};
    return {0, mdlLocalize::Translate(Msg::BackupFailedReason, header.UploadStatus)};
}

void RefreshBackupStatus()
{
    const DatabaseState &db = Database::State();
    const BackupIcon icon = BackupStatusFor(!db.DatabasePath.isEmpty(), db.header, Backup().UploadPending);
    if (MainView *view = View())
        view->setBackupIcon(icon.shown, icon.tip);
}

QString NormalisedEmail(const QString &email)
{
    return email.toLower().trimmed();
}

bool EmailAcceptable(const QString &email)
{
    return vbLike(email, u"*?@?*.?*");
}

QString UploadAddress(const QString &base, const QString &email, qint32 machineSerial)
{
    const QString emailHash = Crypto::MD5Hex(QString::fromUtf8(BuildSettings::UploadHashSalt) + NormalisedEmail(email));
    const QString machineHash = Crypto::MD5Hex(QString::number(machineSerial));
    return base + QStringLiteral("?emailhash=") + emailHash + QStringLiteral("&hardwareidhash=") + machineHash;
}

UploadReply ReadUploadReply(const QString &answer, bool failed, const QString &error)
{
    UploadReply reply;
    if (failed) {
        reply.error = error;
        return reply;
    }
    const QStringList fields = answer.split(QLatin1Char('\t'));
    if (fields.first() != QLatin1String("ok")) {
        reply.error = fields.first();
        return reply;
    }
    reply.ok = true;
    reply.hasId = fields.size() > 1;
    reply.id = fields.value(1);
    reply.text = fields.value(2);
    return reply;
}

void UploadDatabase()
{
    BackupState &backup = Backup();
    if (backup.UploadPending)
        return;
    const DatabaseState &db = Database::State();
    if (db.header.BackupEnabled == 0 || !EmailAcceptable(NormalisedEmail(db.header.BackupEmail))) {
        ShowBackupDialog();
        RefreshBackupStatus();
        return;
    }
    auto *client = new clsDownload(QCoreApplication::instance());
    client->ReadProxySettings();
    QObject::connect(client, &clsDownload::Complete, client,
                     [client](const HttpData &data, bool failed, const QString &) {
                         // The client is the sender: it goes once its signal has returned.
                         client->deleteLater();
                         UploadComplete(data, failed, client->RequestError());
                     });
    backup.client = client;
    backup.UploadPending = true;
    backup.uploadedPath = db.DatabasePath;
    client->UploadFiles({db.DatabasePath}, UploadAddress(backup.UploadUrl, db.header.BackupEmail, api::MachineSerial()),
                        api::GetFileNamePart(db.DatabasePath), QStringLiteral("upload"));
    ShowStatus(mdlLocalize::Translate(Msg::SendingBackup), false, true);
    RefreshBackupStatus();
}

void UploadComplete(const HttpData &data, bool failed, const QString &error)
{
    BackupState &backup = Backup();
    backup.UploadPending = false;
    const UploadReply reply = ReadUploadReply(data.text, failed, error);
    const double now = VbDate::Now();
    if (reply.ok) {
        const QString serverText = reply.text.isEmpty() ? QString() : CRLF + CRLF + reply.text + CRLF + CRLF;
        mdlIcon::ShowTrayBalloon(mdlLocalize::Translate(Msg::BackupDone) + CRLF + mdlLocalize::Translate(Msg::BackupSentToServer) + serverText
                                     + QLatin1Char(' ') + mdlLocalize::Translate(Msg::NextBackup, nextBackupText(now)),
                                 false, false, QString(), false);
        ShowStatus(mdlLocalize::Translate(Msg::BackupDone), true, true);
    } else {
        ShowStatus(mdlLocalize::Translate(Msg::BackupFailed), true, true);
        mdlIcon::ShowTrayBalloon(mdlLocalize::Translate(Msg::BackupFailed) + CRLF + reply.error + CRLF
                                     + mdlLocalize::Translate(Msg::NextBackup, nextBackupText(now)),
                                 false, true, QString(), false);
    }

    // The answer belongs to the database that was sent: when another one is open now, or none is
    // unlocked, its header is left alone.
    DatabaseState &db = Database::State();
    if (db.DatabasePath == backup.uploadedPath && !NoDatabase()) {
        db.header.UploadStatus = reply.error;
        db.header.LastUploadStart = now;
        if (reply.ok) {
            db.header.LastUploadDone = now;
            if (reply.hasId)
                db.header.UploadId = reply.id;
        }
        static_cast<void>(mdlMain::SaveDatabase());
    }
    backup.uploadedPath.clear();
    RefreshBackupStatus();
}

void ShowBackupDialog()
{
    BackupState &backup = Backup();
    if (backup.dialog == nullptr)
        backup.dialog = new frmBackup([] { static_cast<void>(SaveDatabase()); }, [] { RefreshBackupStatus(); },
                                      [] { UploadDatabase(); }, [] { ShowHelp(QStringLiteral("backup")); },
                                      Shell::ownerWindow());
    backup.dialog->Form_Load();
    api::ShowModalForm(backup.dialog);
}

void OpenRestorePage()
{
    const QString failure = api::ShellOpen(QString::fromUtf8(BuildSettings::RestoreUrl));
    if (!failure.isEmpty())
        static_cast<void>(api::ReportError(nullptr, failure));
}

void tmrBackup_Timer()
{
    const DatabaseState &db = Database::State();
    // A locked database could not record the answer, and would be sent again every minute.
    if (db.DatabasePath.isEmpty() || NoDatabase())
        return;
    if (BackupDue(db.header.BackupEnabled != 0, VbDate::Now(), db.header.LastUploadStart, db.header.LastChangeDate,
                  db.header.LastUploadDone))
        UploadDatabase();
}

} // namespace mdlMain

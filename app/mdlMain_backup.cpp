#include "app/mdlMain_backup.h"

#include "app/InfoBarView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlIcon.h"
#include "app/mdlMain.h"
#include "app/mdlMain_help.h"
#include "app/mdlMain_timers.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/internal/DatabaseStateAccess.h"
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

BackupState::BackupState() = default;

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
        return {BackupIconKind::Due, mdlLocalize::Translate(Msg::BackupOffTip)};
    if (pending)
        return {BackupIconKind::Sending, mdlLocalize::Translate(Msg::SendingBackupTip)};
    if (header.LastUploadDone != 0 && header.LastUploadDone == header.LastUploadStart)
        return {BackupIconKind::Done, mdlLocalize::Translate(Msg::BackupOnTip, nextBackupText(header.LastUploadDone))};
    return {BackupIconKind::Due, mdlLocalize::Translate(Msg::BackupFailedReason, header.UploadStatus)};
}

void RefreshBackupStatus()
{
    const DatabaseState &db = Database::State();
    const BackupIcon icon = BackupStatusFor(!db.DatabasePath.isEmpty(), db.header, Backup().UploadPending);
    if (InfoBarView *view = Views().infoBar)
        view->setBackupIcon(icon.shown, icon.tip);
}

QString NormalisedEmail(const QString &email)
{
    return email.toLower().trimmed();
}

bool EmailAcceptable(const QString &email)
{
    return vbLike(NormalisedEmail(email), u"*?@?*.?*");
}

QString UploadAddress(const QString &base, const QString &email, qint32 machineSerial)
{
    const QString emailHash = Crypto::MD5Hex(QString::fromUtf8(BuildSettings::UploadHashSalt) + NormalisedEmail(email));
    const QString machineHash = Crypto::MD5Hex(QString::number(machineSerial));
    return base + QStringLiteral("?emailhash=") + emailHash + QStringLiteral("&hardwareidhash=") + machineHash;
}

UploadReply ReadUploadReply(const QString &answer, bool failed, const QString &error)
{
    // The values go into the database header, the balloon and the status line.
    const auto bounded = [](const QString &value) { return value.left(ReplyFieldMax); };
    UploadReply reply;
    if (failed) {
        reply.error = bounded(error);
        return reply;
    }
    const QStringList fields = answer.split(QLatin1Char('\t'));
    if (fields.first() != QLatin1String("ok")) {
        reply.error = bounded(fields.first());
        return reply;
    }
    reply.ok = true;
    reply.hasId = fields.size() > 1;
    reply.id = bounded(fields.value(1));
    reply.text = bounded(fields.value(2));
    return reply;
}

void UploadDatabase()
{
    BackupState &backup = Backup();
    if (backup.UploadPending)
        return;
    const DatabaseState &db = Database::State();
    if (db.header.BackupEnabled == 0 || !EmailAcceptable(db.header.BackupEmail)) {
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
    // The result waits for a held "sending" notice or a locked window instead of being dropped;
    // without a tray the balloon's fuller text follows it in the status line.
    if (reply.ok) {
        ShowStatusWhenSeen(mdlLocalize::Translate(Msg::BackupDone));
        // The server's words stand in a paragraph of their own; every line starts with its text.
        const QString serverText = reply.text.isEmpty() ? QStringLiteral(" ") : CRLF + CRLF + reply.text + CRLF + CRLF;
        mdlIcon::ShowTrayBalloon(mdlLocalize::Translate(Msg::BackupDone) + CRLF
                                     + mdlLocalize::Translate(Msg::BackupSentToServer).trimmed() + serverText
                                     + mdlLocalize::Translate(Msg::NextBackup, nextBackupText(now)),
                                 false, false, QString(), false);
    } else {
        ShowStatusWhenSeen(mdlLocalize::Translate(Msg::BackupFailed));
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
    const DatabaseState &db = Database::State();
    // The backup values of a locked database are not known until it is unlocked.
    if (NoDatabase()) {
        static_cast<void>(api::ReportError(nullptr, mdlLocalize::Translate(Msg::BackupNeedsUnlockedDatabase)));
        return;
    }
    BackupState &backup = Backup();
    if (backup.dialog == nullptr)
        backup.dialog = new frmBackup(&ApplyBackupDialog, [] { ShowHelp(QStringLiteral("backup")); },
                                      Shell::ownerWindow());
    backup.dialog->Form_Load({db.DatabasePath, db.header.DatabaseId, db.header.BackupEnabled == 1, db.header.BackupEmail});
    api::ShowModalForm(backup.dialog);
}

void CloseBackupDialog()
{
    if (frmBackup *dialog = Backup().dialog)
        dialog->reject();
}

BackupApplyOutcome ApplyBackupDialog(const BackupChoice &choice)
{
    DatabaseState &db = Database::State();
    const QString otherDatabase =
        mdlLocalize::Translate(Msg::BackupForAnotherDatabase, api::GetFileNamePart(choice.databasePath));
    if (db.DatabasePath != choice.databasePath)
        return {false, otherDatabase};
    // Locked, the database has no header to take the values (and cannot be saved).
    if (NoDatabase())
        return {false, mdlLocalize::Translate(Msg::BackupNeedsUnlockedDatabase)};
    if (db.header.DatabaseId != choice.databaseId)
        return {false, otherDatabase};
    // Switched off, the address may also be left empty.
    if (!EmailAcceptable(choice.email) && (choice.enabled || !NormalisedEmail(choice.email).isEmpty()))
        return {false, mdlLocalize::Translate(Msg::EnterValidEmail)};
    db.header.BackupEnabled = choice.enabled ? 1 : 0;
    db.header.BackupEmail = choice.email;
    static_cast<void>(SaveDatabase());
    RefreshBackupStatus();
    if (choice.enabled)
        UploadDatabase();
    return {true, QString()};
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
    if (!BackupDue(db.header.BackupEnabled != 0, VbDate::Now(), db.header.LastUploadStart, db.header.LastChangeDate,
                   db.header.LastUploadDone))
        return;
    // An unusable address opens the dialog once, not every minute over the program in front.
    if (!EmailAcceptable(db.header.BackupEmail)) {
        const QString problem = db.DatabasePath + QChar::Null + db.header.DatabaseId + QChar::Null + db.header.BackupEmail;
        BackupState &backup = Backup();
        if (backup.timerAskedFor == problem)
            return;
        backup.timerAskedFor = problem;
    }
    UploadDatabase();
}

} // namespace mdlMain

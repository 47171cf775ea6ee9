#include "app/mdlMain_database.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "database/DatabaseState.h"
#include "foundation/api_desktop.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "platform/MessageBoxPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace mdlMain {
namespace {

// Its time is the moment the recovery files were last named to the user.
const QString ToldMark = QStringLiteral(".told");

bool hasUnsavedChanges()
{
    const DatabaseState &db = Database::State();
    return db.list.Modified && !db.MasterPassword.isEmpty();
}

QString recoveryFileName(const QString &databasePath, const QDateTime &now)
{
    const QFileInfo database(databasePath);
    const QString suffix = database.completeSuffix();
    return database.baseName() + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"))
           + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// A failure of the cipher library is told first, before what became of the save.
void tellCipherError(const Database::SaveOutcome &outcome)
{
    if (!outcome.cipherError.isEmpty())
        api::ReportError(nullptr, outcome.cipherError);
}

} // namespace

QString SaveDatabase(const std::optional<QString> &RecordsText, const QString &Path,
                     const std::optional<QString> &Password, bool Compact, bool TouchDate)
{
    const Database::SaveOutcome outcome = Database::WriteDatabase(RecordsText, Path, Password, Compact, TouchDate);
    ShowSaveOutcome(outcome);
    return outcome.path;
}

void ShowSaveOutcome(const Database::SaveOutcome &outcome)
{
    tellCipherError(outcome);
    if (outcome.result == Database::SaveResult::Failed)
        api::ReportError(nullptr, outcome.text);
    if (outcome.result == Database::SaveResult::Saved)
        ShowStatus(mdlLocalize::Translate(Msg::Saved));
    if (outcome.compacted)
        RecordsView::instance().SortList();
    if (outcome.refreshBackupStatus)
        RefreshBackupStatus();
}

bool SaveBeforeLeaving(bool userPresent)
{
    if (!hasUnsavedChanges())
        return true;
    // One question at a time: a lock, exit or open that arrives while the user is being asked
    // (a timer, another copy) goes no further, and the answer decides for the one that asked.
    MainState &main = State();
    if (userPresent && main.AskingToLeave)
        return false;
    DatabaseState &db = Database::State();
    const Database::SaveOutcome outcome = Database::WriteDatabase();
    if (outcome.result == Database::SaveResult::Saved) {
        ShowSaveOutcome(outcome);
        return true;
    }
    // Not written: a half-loaded database waits for its open to end; otherwise there is no file
    // the changes could go to.
    if (outcome.result == Database::SaveResult::NotWritten)
        return !db.OpenInProgress;
    tellCipherError(outcome);
    if (outcome.refreshBackupStatus)
        RefreshBackupStatus();
    if (userPresent) {
        int answer = MessageBoxAnswer::No;
        {
            const QScopedValueRollback asking(main.AskingToLeave, true);
            api::ReportError(nullptr, outcome.text + QStringLiteral("\r\n\r\n") + mdlLocalize::Translate(Msg::LoseUnsavedChanges),
                             false, MessageBoxStyle::YesNo + MessageBoxStyle::DefaultButton2, &answer);
        }
        if (answer != MessageBoxAnswer::Yes)
            return false;
    } else if (WriteRecoveryFile().isEmpty()) {
        return false;
    }
    db.list.Modified = false;
    return true;
}

QString RecoveryFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Korvanlet/recovery");
}

QString WriteRecoveryFile()
{
    const QString folder = RecoveryFolder();
    if (!api::MakePrivateFolder(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    const QString name = recoveryFileName(Database::State().DatabasePath, QDateTime::currentDateTime());
    QString path = folder + u'/' + name;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + u'/' + QString::number(n) + u'-' + name;
    const Database::SaveOutcome written = Database::WriteDatabaseCopy(path);
    tellCipherError(written);
    return written.result == Database::SaveResult::Saved ? written.path : QString();
}

void TellRecoveryFiles()
{
    const QString folder = RecoveryFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString mark = folder + u'/' + ToldMark;
    const QFileInfo told(mark);
    QStringList untold;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        if (!told.exists() || file.lastModified() > told.lastModified())
            untold.append(file.absoluteFilePath());
    }
    if (untold.isEmpty())
        return;
    // Marked first: another start or unlock while the box is open does not name them again.
    QFile stamp(mark);
    if (stamp.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
        static_cast<void>(stamp.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    static_cast<void>(api::desktop().messageBoxes->show(
        mdlLocalize::Translate(Msg::ChangesKeptInRecoveryFile) + QStringLiteral("\r\n\r\n") + untold.join(QStringLiteral("\r\n")),
        api::GetBaseName(QCoreApplication::applicationFilePath()),
        MessageBoxStyle::OkOnly + MessageBoxStyle::Information + MessageBoxStyle::SystemModal, nullptr));
}

} // namespace mdlMain

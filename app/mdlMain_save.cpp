#include "app/mdlMain_database.h"

#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_lifecycle.h"
#include "database/DatabaseState.h"
#include "database/Recovery.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/ShellHooks.h"
#include "foundation/api_desktop.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "platform/MessageBoxPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace mdlMain {
namespace {

// In each recovery folder: the names of the recovery files the user has dealt with, one a line.
const QString DealtWithList = QStringLiteral(".dealt-with");

// True while the box that names the recovery files is open: a start or an unlock meanwhile does
// not name them again.
bool g_tellingRecoveryFiles = false;

bool hasUnsavedChanges()
{
    const DatabaseState &db = Database::State();
    return db.list.Modified && !db.MasterPassword.isEmpty();
}

QStringList dealtWith(const QString &folder)
{
    QFile file;
    if (!api::OpenRegularFile(file, folder + u'/' + DealtWithList))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The recovery files the user has not dealt with yet, by path.
QStringList untoldRecoveryFiles()
{
    QStringList untold;
    for (const QString &path : Database::RecoveryFiles()) {
        const QFileInfo file(path);
        if (!dealtWith(file.absolutePath()).contains(file.fileName()))
            untold.append(path);
    }
    return untold;
}

// Notes a recovery file that the user unlocked as dealt with; any other path is left alone.
void recoveryFileDealtWith(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!Database::RecoveryFolders().contains(folder) || !file.isFile())
        return;
    const QStringList listed = dealtWith(folder);
    if (listed.contains(file.fileName()))
        return;
    // Names of files that are gone leave the list.
    QStringList names{file.fileName()};
    for (const QString &name : listed) {
        if (!names.contains(name) && QFileInfo::exists(folder + u'/' + name))
            names.append(name);
    }
    static_cast<void>(api::WriteFileSafely(folder + u'/' + DealtWithList, names.join(u'\n').toUtf8() + '\n'));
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
        mdlMain::RecordsViewState().SortList();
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
    } else if (outcome.recoveryCopy.isEmpty() && WriteRecoveryFile().isEmpty()) {
        return false;
    }
    db.list.Modified = false;
    return true;
}

QString WriteRecoveryFile()
{
    const QString databasePath = Database::State().DatabasePath;
    // The first folder that takes the file: the next ones often lie on other file systems, which
    // may have room when the home folder's is full.
    for (const QString &folder : Database::RecoveryFolders()) {
        if (!Database::PrepareRecoveryFolder(folder))
            continue;
        const Database::SaveOutcome written = Database::WriteDatabaseCopy(
            Database::FreeRecoveryPath(folder, databasePath, QDateTime::currentDateTime()));
        tellCipherError(written);
        if (written.result == Database::SaveResult::Saved)
            return written.path;
        // No other folder helps an image that could not be encrypted.
        if (written.message == Msg::CannotEncryptDatabase)
            break;
    }
    return QString();
}

int AskAboutRecovery(const QString &text, int style)
{
    return api::desktop().messageBoxes->show(text, api::GetBaseName(QCoreApplication::applicationFilePath()),
                                             style | MessageBoxStyle::NoTypedAheadKeys, Shell::ownerWindow());
}

void TellRecoveryFiles()
{
    if (g_tellingRecoveryFiles)
        return;
    Database::SweepRecoveryLeftovers();
    // The recovery file open now is being dealt with; a copy of an unfinished write that the user
    // unlocked is no longer told at its database's open.
    const QString open = Database::State().DatabasePath;
    if (!Database::State().MasterPassword.isEmpty()) {
        if (Database::IsUnfinishedWriteCopy(open))
            Database::ForgetUnfinishedWrite(open);
        recoveryFileDealtWith(open);
    }
    QStringList untold = untoldRecoveryFiles();
    untold.removeAll(open);
    if (untold.isEmpty())
        return;
    g_tellingRecoveryFiles = true;
    const int answer = AskAboutRecovery(
        mdlLocalize::Translate(Msg::ChangesKeptInRecoveryFile) + QStringLiteral("\r\n\r\n") + untold.join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\n\r\n") + mdlLocalize::Translate(Msg::OpenRecoveryFileNow, untold.first()),
        MessageBoxStyle::YesNo + MessageBoxStyle::Information + MessageBoxStyle::DefaultButton2);
    g_tellingRecoveryFiles = false;
    if (answer == MessageBoxAnswer::Yes)
        OpenOtherDatabase(untold.first());
}

} // namespace mdlMain

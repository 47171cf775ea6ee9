#include "app/mdlMain_database.h"

#include "app/OpeningView.h"
#include "app/RecordsPanelView.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_events.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_sort.h"
#include "app/mdlMain_startup.h"
#include "database/DatabaseState.h"
#include "database/Recovery.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/Crypto.h"
#include "foundation/SettingKeys.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/MessageBoxPresenter.h"

namespace mdlMain {
namespace {

// Before the read: the lock panel and the records view of the database being replaced go.
void resetOpenWindow(bool clearSearch)
{
    if (OpeningView *view = Views().opening)
        view->resetOpenWindow();
    mdlMain::RecordsViewState().ForgetShownText();
    ShowLockNotice(false, QString());
    if (clearSearch)
        ClearSearchBox();
}

void showSortedList(int mode, bool clearSearch, bool saveOption = true, bool render = true)
{
    mdlMain::RecordsViewState().ShowSortedList(mode, saveOption, render, clearSearch);
}

// The end of an open that did not unlock: the lock panel asking for the password, or the start
// page when no file was named.
void showLockPanel(const Database::OpenOutcome &outcome)
{
    if (outcome.path.isEmpty()) {
        ShowStartPage(false, false);
        return;
    }
    SetMode(WindowMode::Lock);
    SetToolbarButtonPressed(ToolbarButton::Lock, true);
    // The prompt names the file it unlocks: after a switch the password of the other one is no use.
    if (OpeningView *view = Views().opening)
        view->showLockPrompt(api::GetFileNamePart(outcome.path) + QLatin1Char('\n')
                             + mdlLocalize::Translate(Msg::EnterPassword, Database::State().QuickPin != 0
                                                                              ? mdlLocalize::Translate(Msg::OrQuickPin)
                                                                              : QString()));
}

// The lock panel's error line and the password entry after a read that did not unlock.
void showReadFailure(const Database::OpenOutcome &outcome)
{
    using Database::OpenResult;
    OpeningView *view = Views().opening;
    const bool missing = outcome.result == OpenResult::FileMissing;
    if (view != nullptr) {
        if (!outcome.text.isEmpty())
            view->setLockError(outcome.text);
        view->setPasswordEntryEnabled(!missing);
        if (missing)
            view->retryMissingFile(outcome.path);
    } else {
        ReportWithoutWindow(outcome.text);
    }
    if (outcome.result >= OpenResult::Locked)
        ShowLockNotice(false, QString());
    if (outcome.result == OpenResult::Locked) {
        SetMode(WindowMode::Lock);
        static_cast<void>(CheckEvents(false));
    }
    showLockPanel(outcome);
}

// A database whose write in place did not finish: the copy made before that write holds every
// record it wrote. Told while the open is still running, so that nothing can be saved over the
// file meanwhile: at an unlock the user is asked whether to open the copy instead (Yes reads the
// copy in the database's place); without a password, or with one that opens neither (most
// likely mistyped), the lock panel's line says so. A copy that holds the same as the file is
// the copy of a write that did finish, and goes. Returns the lock panel's line; empty when
// nothing is left to say there.
QString tellUnfinishedWrite(Database::OpenOutcome &outcome, bool unlocking,
                            const std::function<void(qint64)> &beforeLongRead)
{
    using Database::CopyComparison;
    if (outcome.path.isEmpty())
        return QString();
    for (const QString &copy : Database::UnfinishedWriteCopiesOf(outcome.path)) {
        if (!unlocking)
            return mdlLocalize::Translate(Msg::LastSaveDidNotFinishShort);
        const CopyComparison comparison = Database::CompareWithCopy(outcome, copy);
        if (comparison == CopyComparison::Same) {
            Database::RemoveFinishedWriteCopy(copy);
            continue;
        }
        if (comparison == CopyComparison::NeitherOpens)
            return mdlLocalize::Translate(Msg::LastSaveDidNotFinishShort);
        const Msg standing = comparison == CopyComparison::Differ           ? Msg::CopyDiffersFromDatabase
                             : comparison == CopyComparison::OnlyTheCopyOpens ? Msg::OnlyTheCopyOpens
                                                                              : Msg::CopyHasAnotherPassword;
        const QString cr = QStringLiteral("\r\n");
        const int answer = AskAboutRecovery(
            mdlLocalize::Translate(Msg::LastSaveDidNotFinish, api::CompactPath(outcome.path, true)) + cr + copy + cr + cr
                + mdlLocalize::Translate(standing) + cr + cr + mdlLocalize::Translate(Msg::OpenCopyInstead),
            MessageBoxStyle::YesNo + MessageBoxStyle::Exclamation);
        if (answer == MessageBoxAnswer::Yes)
            outcome = Database::ReadDatabase(copy, outcome.password, false, beforeLongRead);
        return QString();
    }
    return QString();
}

} // namespace

void ShowOpenedRecords(bool clearSearch)
{
    LoadSearches();
    // Also when nothing was loaded: the list of the previous database goes.
    if (RecordsPanelView *view = Views().recordsPanel)
        view->FillSearchList();
    const int sortMode = Database::StoredSortMode(Searches().CalcHistory.isEmpty());
    if (Database::State().list.Records.isEmpty()) {
        showSortedList(ListMode::DisplayOrder, clearSearch);
        ShowStartPage(false, true);
        return;
    }
    SetMode(WindowMode::Main);
    // The stored list becomes the one the reminders' notice returns to.
    showSortedList(sortMode, clearSearch, false, false);
    if (!CheckEvents(false)) {
        showSortedList(sortMode, clearSearch);
        RecordsView::instance().focusControl();
    }
}

void OpenDatabase(const QString &Path, const QString &Password, bool ClearSearch)
{
    DatabaseState &state = Database::State();
    if (state.OpenInProgress)
        return;
    // The edit in progress belongs to the database about to be replaced.
    if (!CommitPendingEdit() || !SaveBeforeLeaving(true))
        return;
    // While the records are still loaded: what the program holds of their hidden values goes.
    TakeBackHiddenValues();
    // Another file starts with an empty search: the old word would stand over a list it never
    // searched.
    const bool clearSearch = ClearSearch || Path != state.DatabasePath;
    Database::OpenGuard guard(state);

    resetOpenWindow(clearSearch);
    const auto beforeLongRead = [](qint64 fileLength) {
        if (OpeningView *view = Views().opening)
            view->setLockError(Database::LoadingText(fileLength));
    };
    Database::OpenOutcome outcome = Database::ReadDatabase(Path, Password, Startup().TestSwitch, beforeLongRead);
    const bool unlocking = !Password.trimmed().isEmpty();
    const QString unfinished = tellUnfinishedWrite(outcome, unlocking, beforeLongRead);
    if (outcome.quickPinRejected)
        ForgetQuickPin();
    if (outcome.foundElsewhere)
        FillRecentMenu();
    if (outcome.result != Database::OpenResult::Opened) {
        showReadFailure(outcome);
        if (OpeningView *view = Views().opening; view != nullptr && !unfinished.isEmpty())
            view->setLockError(outcome.text.isEmpty() ? unfinished : outcome.text + u' ' + unfinished);
        return;
    }

    if (OpeningView *view = Views().opening)
        view->setPasswordEntryEnabled(true);
    ShowLockNotice(false, QString());
    ShowStatus(mdlLocalize::Translate(Msg::DatabaseCaption, api::CompactPath(outcome.path, true)));
    FillRecentMenu();
    SetLockInfo(false);
    SetMode(WindowMode::Main);
    SetToolbarButtonPressed(ToolbarButton::Lock, false);
    if (OpeningView *view = Views().opening)
        view->showLoadingText(QStringLiteral("   ") + Database::LoadingText(outcome.fileLength));

    const Database::LoadedRecords loaded = Database::LoadRecords(outcome);
    ShowOpenedRecords(clearSearch);

    KeepQuickPin(outcome.password, outcome.path);
    RefreshBackupStatus();
    guard.release();

    if (loaded.tellDamage)
        api::ReportError(nullptr, Database::DamageMessage(loaded.damage));
    TellRecoveryFiles();

    if (mdlINI::SettingOn(Setting::DisallowShortPasswords) && Crypto::PasswordStrength(outcome.password) < Crypto::MinimumPasswordStrength) {
        const QString question = mdlLocalize::Translate(Msg::PasswordTooWeak, Crypto::MinimumPasswordStrength) + QStringLiteral("\r\n\r\n")
                                 + mdlLocalize::Translate(Msg::ChangePasswordNow);
        if (api::AskQuestion(question) != 0)
            ShowChangePassword();
    }
}

void UnlockDatabase(const QString &password)
{
    OpenDatabase(Database::State().DatabasePath, password, false);
}

} // namespace mdlMain

#include "app/mdlMain_lifecycle.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/FrontView.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/Crypto.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/RandomSource.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <utility>

namespace mdlMain {
namespace {

LifecycleView *g_lifecycleView = nullptr;
ContextSlot<LifecycleServices> g_services("mdlMain::Lifecycle()");

QString pickRandom(const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    return items.at(Random::source().number(0, int(items.size()) - 1));
}

// While locked only what the quick PIN needs stays in memory, and nothing when it is not allowed.
void dropQuickPinWhenDisallowed()
{
    if (mdlINI::SettingOn(Setting::DisallowQuickPin))
        ForgetQuickPin();
}

} // namespace

LifecycleView *SetLifecycleView(LifecycleView *view)
{
    return std::exchange(g_lifecycleView, view);
}

LifecycleServices &Lifecycle()
{
    return g_services.get();
}

LifecycleServices *SetLifecycle(LifecycleServices *services)
{
    return g_services.install(services);
}

LifecycleServices DefaultLifecycleServices()
{
    LifecycleServices services;
    services.nameWords = [] { return Startup().NameWords; };
    services.nameExtensions = [] { return Startup().NameExtensions; };
    services.weakPasswords = [] { return Startup().WeakPasswords; };
    services.restartLocked = [] { ExitProgram(true, false, false); };
    services.slideEnabled = [] { return State().WindowSlide.enabled; };
    // The slide restarts the program once the window has parked.
    services.slideOutAndRestart = [](bool hide) {
        State().WindowSlide.CloseAfterHide = true;
        if (hide)
            SlideDown(false);
    };
    // The window keeps painting; input waits until the pause is over.
    services.pause = [](int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            QThread::msleep(10);
        }
    };
    return services;
}

int QuickPinFromDigest(QStringView hexDigest)
{
    QString pin;
    for (const QChar c : hexDigest) {
        if (pin.size() == 4)
            break;
        if (c >= u'1' && c <= u'9')
            pin.append(c);
    }
    while (pin.size() < 4)
        pin.append(u'1');
    return pin.toInt();
}

int GetQuickPin()
{
    const QString &password = Database::State().MasterPassword;
    if (password.isEmpty())
        return 0;
    return QuickPinFromDigest(Crypto::MD5Hex(password));
}

void KeepQuickPin(const QString &password, const QString &path)
{
    if (mdlINI::SettingOn(Setting::DisallowQuickPin)) {
        ForgetQuickPin();
        return;
    }
    DatabaseState &db = Database::State();
    db.QuickPin = GetQuickPin();
    db.QuickPinPassword = password;
    db.QuickPinPath = path;
}

void ForgetQuickPin()
{
    DatabaseState &db = Database::State();
    db.QuickPin = 0;
    db.QuickPinPassword.clear();
    db.QuickPinPath.clear();
}

bool QuickPinShowable()
{
    return Database::State().QuickPin != 0 && !mdlINI::SettingOn(Setting::DisallowQuickPin);
}

std::array<QString, 9> ShuffledPinCaptions(RandomSource &random)
{
    std::array<QString, 9> captions;
    std::array<bool, 10> used{};
    for (QString &caption : captions) {
        int n = 0;
        do {
            n = random.number(1, 9);
        } while (used.at(std::size_t(n)));
        used.at(std::size_t(n)) = true;
        caption = QString::number(n);
    }
    return captions;
}

void ShufflePinPad()
{
    const std::array<QString, 9> captions = ShuffledPinCaptions(Random::source());
    if (g_lifecycleView != nullptr)
        g_lifecycleView->setPinCaptions(captions);
}

QString MakeRandomFileName(const QString &folder)
{
    QString base;
    if (!folder.isEmpty())
        base = api::GetFolderPart(api::FriendlyPath(folder));
    else
        base = mdlINI::GetOption(Setting::LastFolder, api::GetDocumentsFolder()).toString();
    const LifecycleServices &services = Lifecycle();
    const QString word = services.nameWords ? pickRandom(services.nameWords()) : QString();
    const QString extension = services.nameExtensions ? pickRandom(services.nameExtensions()) : QString();
    // The whole path: a short form like "Documents/name" hides where the file goes.
    return base + u'/' + word + u'.' + extension.toLower();
}

void NewDatabase()
{
    // The edit in progress belongs to the open database.
    if (State().Mode == WindowMode::Edit && !mdlMain::CommitPendingEdit())
        return;
    ShowMainWindow(true);
    SetMode(WindowMode::New);
    if (g_lifecycleView != nullptr)
        g_lifecycleView->startNewDatabase(MakeRandomFileName(QString()));
}

void OpenOtherDatabase(const QString &path)
{
    // The open database stays, with its quick PIN, when its changes cannot be written and the
    // user chooses to keep them.
    if (!mdlMain::CommitPendingEdit() || !SaveBeforeLeaving(true))
        return;
    ForgetQuickPin();
    mdlMain::RecordsViewState().sort.ShowingDeleted = false;
    mdlMain::OpenDatabase(path, QString(), true);
}

void OpenDatabaseDialog()
{
    if (State().Mode == WindowMode::Edit && !mdlMain::CommitPendingEdit())
        return;
    ShowMainWindow(true);
    FrontView *view = Views().front;
    if (view != nullptr)
        view->setSlideTimerEnabled(false);
    QStringList files;
    // The dialog starts in the folder of the database in use, where its neighbours are.
    const QString current = Database::State().DatabasePath;
    const QString path = api::SelectFile(current.isEmpty() ? QString() : api::GetFolderPart(current), QString(),
                                         QStringLiteral("*.*"), mdlLocalize::Translate(Msg::OpenDatabaseTitle), false, files);
    if (!path.isEmpty() && api::PathExists(path))
        OpenOtherDatabase(path);
    if (view != nullptr)
        view->setSlideTimerEnabled(true);
}

LockRoad ChooseLockRoad(WindowMode mode, bool hide, bool allowRestart, bool lockRestart, bool slideEnabled,
                        bool windowVisible)
{
    const bool restart = mode == WindowMode::Lock ? hide : lockRestart && allowRestart;
    if (mode == WindowMode::Lock && !hide)
        return LockRoad::Refocus;
    if (!restart)
        return LockRoad::Reopen;
    return slideEnabled && windowVisible ? LockRoad::SlideRestart : LockRoad::Restart;
}

void LockDatabase(bool hide, bool allowRestart, bool userPresent)
{
    ShufflePinPad();
    const WindowMode mode = State().Mode;
    // The edit is kept in the records, which are then written (or, unattended, recovered) once.
    mdlMain::KeepPendingEditUnasked();
    const LifecycleServices &services = Lifecycle();
    const bool slideEnabled = services.slideEnabled && services.slideEnabled();
    const bool visible = g_lifecycleView != nullptr && g_lifecycleView->windowVisible();
    const LockRoad road = ChooseLockRoad(mode, hide, allowRestart, mdlINI::SettingOn(Setting::LockRestart),
                                         slideEnabled, visible);
    if (road != LockRoad::Refocus) {
        if (!userPresent) {
            if (FrontView *view = Views().front)
                view->closeQuestions();
        }
        // Changes that could be written nowhere stay unlocked rather than be dropped.
        if (!SaveBeforeLeaving(userPresent))
            return;
        // While the records are still loaded: what the program holds of their hidden values goes.
        TakeBackHiddenValues();
        // The backup settings of the database going away are not left on the screen.
        CloseBackupDialog();
    }
    switch (road) {
    case LockRoad::Refocus:
        SetToolbarButtonPressed(ToolbarButton::Lock, true);
        if (g_lifecycleView != nullptr)
            g_lifecycleView->focusPassword();
        return;
    case LockRoad::SlideRestart:
        dropQuickPinWhenDisallowed();
        if (services.slideOutAndRestart)
            services.slideOutAndRestart(hide);
        return;
    case LockRoad::Restart:
        dropQuickPinWhenDisallowed();
        if (hide && visible)
            HideMainWindow();
        if (services.restartLocked)
            services.restartLocked();
        return;
    case LockRoad::Reopen:
        break;
    }
    dropQuickPinWhenDisallowed();
    const QString path = Database::State().DatabasePath;
    mdlMain::OpenDatabase(path, QString(), false);
    if (!path.isEmpty() && services.pause)
        services.pause(500);
    if (hide && mdlINI::SettingOn(Setting::HideWhenLock))
        HideMainWindow();
}

void ResetDatabaseState()
{
    // While the records are still loaded: what the program holds of their hidden values goes.
    TakeBackHiddenValues();
    Database::State().ResetDatabaseState();
    mdlMain::RecordsViewState().ForgetShownText();
}

void ShowStartPage(bool force, bool showWindow)
{
    if (showWindow)
        ShowMainWindow(true);
    if (State().Mode != WindowMode::Main || force) {
        if (g_lifecycleView != nullptr)
            g_lifecycleView->setCaption(mdlLocalize::Translate(Msg::WelcomeCaption));
        SetMode(WindowMode::Start);
    } else {
        ShowSearchPanel(true);
    }
}

void ShowChangePassword()
{
    if (NoDatabase())
        return;
    ShowMainWindow(true);
    if (g_lifecycleView != nullptr)
        g_lifecycleView->setCaption(mdlLocalize::Translate(Msg::ChangePasswordCaption));
    SetMode(WindowMode::Change);
    if (g_lifecycleView != nullptr)
        g_lifecycleView->focusChangePassword();
}

bool RefusedAsWeak(const QString &password)
{
    if (!mdlINI::SettingOn(Setting::DisallowShortPasswords) || Crypto::PasswordStrength(password) >= Crypto::MinimumPasswordStrength)
        return false;
    static_cast<void>(api::ReportError(nullptr, mdlLocalize::Translate(Msg::PasswordTooWeak, Crypto::MinimumPasswordStrength)));
    return true;
}

QString NewPasswordProblem(const QString &fresh, const QString &repeat)
{
    const QString password = fresh.trimmed();
    if (password.isEmpty())
        return mdlLocalize::Translate(Msg::EnterNewPassword);
    if (password != repeat.trimmed())
        return mdlLocalize::Translate(Msg::PasswordsDiffer);
    return QString();
}

bool CreateReady(const QString &path, const QString &fresh, const QString &repeat)
{
    return !path.isEmpty() && !fresh.trimmed().isEmpty() && !repeat.trimmed().isEmpty();
}

bool ChangeReady(const QString &current, const QString &fresh, const QString &repeat)
{
    return !current.isEmpty() && !fresh.trimmed().isEmpty() && !repeat.trimmed().isEmpty();
}

PasswordChange ChangePassword(const QString &current, const QString &fresh, const QString &repeat)
{
    DatabaseState &db = Database::State();
    if (db.MasterPassword.isEmpty())
        return PasswordChange::NoDatabase;
    if (current != db.MasterPassword) {
        static_cast<void>(api::ReportError(nullptr, mdlLocalize::Translate(Msg::WrongPassword)));
        return PasswordChange::WrongCurrent;
    }
    if (const QString problem = NewPasswordProblem(fresh, repeat); !problem.isEmpty()) {
        static_cast<void>(api::ReportError(nullptr, problem));
        return PasswordChange::BadNewPassword;
    }
    const QString password = fresh.trimmed();
    if (RefusedAsWeak(password))
        return PasswordChange::RefusedAsWeak;
    const QString old = db.MasterPassword;
    db.MasterPassword = password;
    if (SaveDatabase(std::nullopt, QString(), std::nullopt, false, true).isEmpty()) {
        // The file still has the old key; the save reported why.
        db.MasterPassword = old;
        return PasswordChange::NotSaved;
    }
    CarrySearchesOver(old, password);
    // The quick PIN follows from the password: the user learns that it changed and where to see it.
    const int oldPin = db.QuickPin;
    KeepQuickPin(password, db.DatabasePath);
    const bool pinChanged = QuickPinShowable() && db.QuickPin != oldPin;
    ShowStatusWhenSeen(mdlLocalize::Translate(pinChanged ? Msg::PasswordAndQuickPinChanged : Msg::PasswordChanged));
    return PasswordChange::Changed;
}

DatabaseCreation CreateDatabase(const QString &shownPath, const QString &fresh, const QString &repeat,
                                bool replaceConfirmed)
{
    const QString password = fresh.trimmed();
    if (const QString problem = NewPasswordProblem(password, repeat); !problem.isEmpty()) {
        static_cast<void>(api::ReportError(nullptr, problem));
        return DatabaseCreation::BadNewPassword;
    }
    if (RefusedAsWeak(password))
        return DatabaseCreation::RefusedAsWeak;
    const QString path = api::FriendlyPath(shownPath);
    if (path.isEmpty())
        return DatabaseCreation::NoPath;
    // The new file replaces an existing one only after the question (Shift answers it); the
    // safe save writes it beside the old one first, so a failure keeps the old file.
    if (api::PathExists(path) && !replaceConfirmed
        && api::AskQuestion(mdlLocalize::Translate(Msg::FileExistsReplace), QString(), true) == 0)
        return DatabaseCreation::NotReplaced;
    // What is open now is committed before its state is cleared.
    if (!CommitPendingEdit())
        return DatabaseCreation::EditKept;
    // A folder that does not exist yet (a suggested documents folder on a fresh account) is
    // made, private to the user; the save reports a folder that cannot be made.
    static_cast<void>(api::MakePrivateFolder(api::GetFolderPart(path)));
    // The open database is replaced: changes that cannot be written are lost only when the user
    // chooses so.
    if (!SaveBeforeLeaving(true))
        return DatabaseCreation::ChangesKept;
    // The new file is written first: the open database, its quick PIN included, goes only once
    // there is one to take its place.
    const Database::SaveOutcome created = Database::CreateDatabaseFile(path, password);
    ShowSaveOutcome(created);
    if (created.result != Database::SaveResult::Saved)
        return DatabaseCreation::NotSaved;
    ResetDatabaseState();
    ForgetQuickPin();
    OpenDatabase(path, password, true);
    return DatabaseCreation::Created;
}

WindowMode ModeAfterPanel(WindowMode panel, bool unlocked, bool hasDatabasePath)
{
    if (unlocked)
        return WindowMode::Main;
    if (panel == WindowMode::Change || hasDatabasePath)
        return WindowMode::Lock;
    return WindowMode::Start;
}

void ClosePanel(WindowMode panel)
{
    SetMode(ModeAfterPanel(panel, !NoDatabase(), HasDatabasePath()));
}

QList<RecentMenuEntry> RecentMenuEntries(const QStringList &recentFiles, bool disallowRecent)
{
    QList<RecentMenuEntry> entries;
    if (disallowRecent)
        return entries;
    for (const QString &path : recentFiles)
        entries.append({api::CompactPath(path, true), path});
    return entries;
}

void FillRecentMenu()
{
    const QList<RecentMenuEntry> entries
        = RecentMenuEntries(Database::State().RecentFiles, mdlINI::SettingOn(Setting::DisallowRecent));
    if (g_lifecycleView != nullptr)
        g_lifecycleView->setRecentMenu(entries, !entries.isEmpty());
}

} // namespace mdlMain

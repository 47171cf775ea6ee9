/*
 * Runs the program's start-up, both the first run in a process and the re-runs that follow a
 * change of settings. The command line is parsed once. The single-instance lock is taken, or the
 * request is relayed to a running copy. The screen, cursors, resource lists, colours and setting
 * defaults are built, and the main window is loaded through ProgramForms. Then the first database
 * is opened and the window shown, by the pure DecideOpen and DecideShow. Startup() fills any
 * missing process hooks, so tests can replace them beforehand. firstRunDone separates the first
 * run from re-runs, and RunMainAgain defers a re-run to the event loop.
 */
#include "app/mdlMain_startup.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/FrontView.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlTemplates.h"

#include "app/mdlMain_database.h"
#include "app/mdlMain_lifecycle.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/VbConv.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_input.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/Autostart.h"
#include "platform/FileDialogPresenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace mdlMain {
namespace {

// A copy started with "/lock" by a restart waits this long for the old copy to let go of the lock.
constexpr int LockWaitMs = 3000;
// Poll interval: with the 3000 ms deadline, WaitForLock sleeps about 30 times at most before it
// carries on anyway.
constexpr int LockPollMs = 100;

// SetStartup can swap in another state object through install. Startup() then fills that object's
// empty hooks on its next call.
ContextSlot<StartupState> g_startup("mdlMain::Startup()");
// Set only through SetForms. While it is nullptr, start-up skips every window step: loading, tray
// tip, recent menu, font, update check and first show.
ProgramForms *g_forms = nullptr;

// Registry values of the design: kept in a settings file of their own, never read by the program.
// The file stays in the user's settings folder, wherever the toolkit's user settings go.
void WriteRegistryValue(const QString &name, const QString &value)
{
    // The path is rebuilt on each call, so every value opens, writes and syncs the file on its
    // own. sync makes the value reach the file before the function returns.
    QSettings registry(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Korvanlet-registry.conf"),
                       QSettings::NativeFormat);
    registry.beginGroup(QStringLiteral("Main"));
    registry.setValue(name, value);
    registry.endGroup();
    registry.sync();
}

// Stops as soon as the lock is taken, once nobody else holds it, or after 3 s. The outcome is not
// checked: RelayToRunningCopy decides next with the lock in whatever state it is.
void WaitForLock(InstanceLock &lock)
{
    const QDeadlineTimer deadline(LockWaitMs);
    while (!lock.tryLock() && lock.heldElsewhere() && !deadline.hasExpired())
        QThread::msleep(LockPollMs);
}

void StartStarter(StartupState &state)
{
    // The starter program is looked for beside this executable, not in the data folder.
    const QString starter = QCoreApplication::applicationDirPath() + QLatin1Char('/')
                            + QLatin1String(CommandChannel::StarterProgram);
    // A missing or non-executable starter is skipped silently, and the result of the startDetached
    // hook is ignored.
    if (QFileInfo(starter).isExecutable())
        state.startDetached(starter, {});
}

void MeasureScreen(StartupState &state)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // One screen gives the primary screen's size. Two or more give the bounding size of the
    // virtual desktop, e.g. two 1920x1080 screens side by side give 3840x1080. Without a primary
    // screen the earlier values stay (0 at first).
    const QSize size = QGuiApplication::screens().size() < 2 ? screen->size() : screen->virtualSize();
    state.ScreenWidth = size.width();
    state.ScreenHeight = size.height();
}

double GreyOf(const QColor &colour)
{
    // A plain average of the channels, not a weighted luminance: white gives 255.0, pure red 85.0.
    return (colour.red() + colour.green() + colour.blue()) / 3.0;
}

// The grey of captions and deleted records, blended from the window's background and text.
void BuildColours(MainState &main)
{
    const QPalette palette = QGuiApplication::palette();
    // Only the first level of the pair is used here; ColorGreyLight is not set by this function.
    const int grey = GreyLevels(GreyOf(palette.color(QPalette::Base)), GreyOf(palette.color(QPalette::Text))).first;
    main.ColorGrey = QColor(grey, grey, grey);
}

void LoadCursors(StartupState &state)
{
    struct Picture {
        const char *file;
        QPoint hotSpot;
        Qt::CursorShape fallback;
    };
    // The hot spots are the arrow's point and the tip of the hand's finger.
    const std::array<Picture, 2> pictures{{{"arrow.png", {1, 1}, Qt::ArrowCursor},
                                           {"hand.png", {11, 1}, Qt::PointingHandCursor}}};
    // Each picture that fails to load falls back to the system shape, so both slots always hold a
    // usable cursor. Their order must match MouseCursor, because cursor() indexes by its value.
    const QString folder = api::ProgramFolder() + QStringLiteral("/cursors/");
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QPixmap pixmap(folder + QLatin1String(pictures[i].file));
        state.cursors[i] = pixmap.isNull() ? QCursor(pictures[i].fallback)
                                           : QCursor(pixmap, pictures[i].hotSpot.x(), pictures[i].hotSpot.y());
    }
}

// A whole-number setting; a text that is no number reads as 0, a huge one is bounded.
int SettingInt(const QString &key)
{
    constexpr double Bound = 1e6;
    // Clamping before the cast keeps a text such as "1e20" from overflowing the int conversion.
    return static_cast<int>(std::clamp(VbConv::Val(mdlINI::Settings().text(key)), -Bound, Bound));
}

void OpenFirstDatabase(const StartupState &state, bool rerun)
{
    DatabaseState &db = Database::State();
    // db.DatabasePath is read before OpenDatabase replaces it, so a re-run reopens the database
    // that was open.
    const OpenDecision decision = DecideOpen(state.commandLine, mdlINI::Settings().text(Setting::Database),
                                             state.KeptPassword, rerun, db.DatabasePath);
    // The start page opens nothing, and the kept password is not used.
    if (decision.kind == OpenDecision::Kind::StartPage) {
        ShowStartPage(false, true);
        return;
    }
    mdlMain::OpenDatabase(decision.path, decision.password, false);
    // The changes could not be written and the user kept them: the records in memory are shown
    // in the new window instead of the file's.
    if (rerun && !db.MasterPassword.isEmpty() && db.list.Modified)
        ShowOpenedRecords(false);
}

void ShowFirstWindow(const StartupState &state)
{
    if (g_forms == nullptr)
        return;
    // The window's edge position and the tray's presence are read here, so DecideShow stays a pure
    // function of its inputs. Only ShowSlidingUp passes true to ShowMainWindow.
    switch (DecideShow(state.commandLine, g_forms->WindowAtScreenEdge(), g_forms->TrayAvailable())) {
    case ShowDecision::Nothing:
        break;
    case ShowDecision::ShowMinimised:
        g_forms->ShowMainWindowMinimised();
        break;
    case ShowDecision::ShowInPlace:
        ShowMainWindow(false);
        break;
    case ShowDecision::ShowThenHide:
        ShowMainWindow(false);
        g_forms->StartHideTimer();
        break;
    case ShowDecision::ShowSlidingUp:
        ShowMainWindow(true);
        break;
    }
}

} // namespace

StartupState &Startup()
{
    // Each hook is filled only when empty, so a hook a test set before the first call stays in
    // place.
    StartupState &state = g_startup.get();
    if (!state.arguments)
        state.arguments = [] { return QCoreApplication::arguments().mid(1); };
    if (!state.startDetached)
        state.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!state.sendCommand)
        state.sendCommand = [](const QString &command, const QString &program) {
            SendDdeCommand(command, program);
        };
    if (!state.terminate)
        state.terminate = [](int code) {
            // All C streams are flushed first, because _exit skips atexit handlers, static
            // destructors and stream flushing.
            std::fflush(nullptr);
            ::_exit(code);
        };
    return state;
}

const StartupState &StartupView()
{
    // Goes through Startup() so that the hooks are filled even for a caller that only reads.
    return Startup();
}

StartupState *SetStartup(StartupState *state)
{
    return g_startup.install(state);
}

ProgramForms *SetForms(ProgramForms *forms)
{
    // The previous forms are returned so that the caller can put them back.
    return std::exchange(g_forms, forms);
}

ProgramForms *Forms()
{
    return g_forms;
}

void EndStartShow()
{
    // EventsDue is read when the timer ends, so a reminder that became due during the second keeps
    // the window shown.
    if (!Database::State().EventsDue)
        HideMainWindow();
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    // Switches match exact, case-sensitive tokens. Only the first non-empty other token becomes
    // the path, and later ones are ignored. A "/h" that is not last counts as such a token: ["/h",
    // "a.db"] gives the path "/h".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &token = arguments[i];
        if (token == QLatin1String("/lock"))
            line.lock = true;
        else if (token == QLatin1String("/hdn"))
            line.hdn = true;
        else if (token == QLatin1String("/t"))
            line.test = true;
        else if (token == QLatin1String("/h") && i == arguments.size() - 1)
            line.hTrailing = true;
        else if (line.path.isEmpty() && !token.isEmpty())
            line.path = QFileInfo(token).absoluteFilePath();
    }
    return line;
}

std::pair<int, int> GreyLevels(double a, double b)
{
    // std::nearbyint rounds half to even under the default rounding mode.
    const double roundedA = std::nearbyint(a);
    const double roundedB = std::nearbyint(b);
    // grey is the midpoint of a and b moved a tenth of their gap toward b, and greyLight is the
    // midpoint moved a tenth of the gap toward a. With a = 255 and b = 0: grey = (255 - 51 + 0) /
    // 2 = 102 and greyLight = (0 + 51 + 255) / 2 = 153.
    const int grey = static_cast<int>(std::nearbyint((roundedA - (roundedA - roundedB) / 5 + roundedB) / 2));
    const int greyLight = static_cast<int>(std::nearbyint((roundedB - (roundedB - roundedA) / 5 + roundedA) / 2));
    return {grey, greyLight};
}

void RegisterDefaults(const std::function<void(int language)> &loadLanguage)
{
    const QString folder = api::ProgramFolder();
    const auto add = [](QLatin1String key, const QVariant &value) {
        mdlINI::AddSetting(key, value);
    };
    add(Setting::Database, QString());
    add(Setting::AutoSave, 1);
    add(Setting::FontSize, 8);
    add(Setting::Autorun, 1);
    add(Setting::HotKey, 81);
    add(Setting::HotShift, 91);
    add(Setting::HotKeyDouble, 0);
    add(Setting::CheckUpdates, 1);
    add(Setting::UseHotKeys, 1);
    add(Setting::Proxy, 0);
    add(Setting::ProxyServer, QStringLiteral("192.0.2.1"));
    add(Setting::ProxyPort, QStringLiteral("8080"));
    add(Setting::ProxyLogin, QString());
    add(Setting::ProxyPassword, QString());
    add(Setting::ShowSupertagsIcon, 1);
    add(Setting::ShowCopySelectionIcon, 1);
    add(Setting::ShowCopyLineIcon, 0);
    add(Setting::LanguageChosen, 0);
    add(Setting::Language, 0);
    add(Setting::Recent, QString());
    add(Setting::EventsSoundFile, folder + QStringLiteral("/event.wav"));
    add(Setting::EventsSound, 1);
    add(Setting::SkinFile, folder + QStringLiteral("/skin/1.jpg"));
    add(Setting::Skin, 1);
    add(Setting::RandomSkin, 0);
    add(Setting::EmptyLine, 1);
    add(Setting::DeleteWithoutPrompt, 0);
    add(Setting::LockRestart, 0);
    add(Setting::DisallowQuickPin, 0);
    add(Setting::DisallowShortPasswords, 0);
    add(Setting::DisallowRecent, 0);
    add(Setting::LockNoActivity, 1);
    add(Setting::LockAfterTime, 4);
    add(Setting::LockWhenHide, 1);
    add(Setting::HideWhenLock, 1);
    add(Setting::DoubleClickEdits, 0);
    add(Setting::DefaultParams,
        QStringLiteral("Card Number*,Card Holder,CVC,Email,Event,Expiration,Login,Name,Password*,Phone,Pin,Tags,Username"));
    add(Setting::AllowCopyStack, 2);
    // The language must be loaded here, after the settings file and the Language default, and
    // before the DefaultTags default is translated. Otherwise DefaultTags would be translated in
    // the previously loaded language, or in none.
    loadLanguage(SettingInt(Setting::Language));
    add(Setting::DefaultTags, mdlLocalize::Translate(Msg::DefaultTags));
}

QStringList SplitUnique(const QString &text, QChar separator)
{
    QStringList pieces;
    QSet<QString> seen;
    for (const QString &piece : text.split(separator, Qt::SkipEmptyParts)) {
        // Case folding makes "Tag" and "TAG" one key. "A\ta\t\tB" gives ["A", "B"].
        const QString key = piece.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        pieces.append(piece);
    }
    return pieces;
}

QStringList ReadResourceLines(const QString &relativePath)
{
    QFile file(api::ProgramFolder() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Accepts both "\n" and "\r\n" line ends. Lines holding only spaces are kept.
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

OpenDecision DecideOpen(const CommandLine &commandLine, const QString &databaseSetting, const QString &keptPassword,
                        bool rerun, const QString &openPath)
{
    // On a re-run the command line is ignored. The open path wins over the setting, and with
    // neither the start page is shown.
    if (rerun) {
        const QString path = openPath.isEmpty() ? databaseSetting : openPath;
        if (path.isEmpty())
            return {OpenDecision::Kind::StartPage, {}, {}};
        return {OpenDecision::Kind::OpenWithPassword, path, keptPassword};
    }
    // On a first start a command-line path beats everything else and always opens locked, with or
    // without "/lock".
    if (!commandLine.path.isEmpty())
        return {OpenDecision::Kind::OpenLocked, commandLine.path, {}};
    if (databaseSetting.isEmpty())
        return {OpenDecision::Kind::StartPage, {}, {}};
    if (commandLine.lock)
        return {OpenDecision::Kind::OpenLocked, databaseSetting, {}};
    return {OpenDecision::Kind::OpenWithPassword, databaseSetting, keptPassword};
}

ShowDecision DecideShow(const CommandLine &commandLine, bool atScreenEdge, bool trayAvailable)
{
    // "/hdn" overrides every other switch. With no switch the result is ShowSlidingUp, whatever
    // the edge or tray. Example: "/lock" with the window at an edge gives ShowInPlace; a trailing
    // "/h" away from an edge with a tray gives Nothing.
    if (commandLine.hdn)
        return ShowDecision::Nothing;
    if (commandLine.lock || commandLine.hTrailing) {
        if (!atScreenEdge)
            return trayAvailable ? ShowDecision::Nothing : ShowDecision::ShowMinimised;
        return commandLine.hTrailing ? ShowDecision::ShowThenHide : ShowDecision::ShowInPlace;
    }
    return ShowDecision::ShowSlidingUp;
}

bool Main()
{
    StartupState &state = Startup();
    // firstRunDone is set only at the end of a completed run, so after an early return for a relay
    // it stays false.
    const bool firstRun = !state.firstRunDone;
    // False while start-up runs, so readers can tell that it is in progress.
    state.StartupDone = false;
    if (firstRun)
        state.commandLine = ParseCommandLine(state.arguments());
    state.TestSwitch = state.commandLine.test;
    state.HiddenStart = state.commandLine.hdn;
    QString programFolder = api::ProgramFolder();
    const QString dataFolder = api::GetDataFolder(programFolder);
    if (dataFolder != programFolder)
        KeepFileDialogHistoryIn(dataFolder);
    WriteRegistryValue(QStringLiteral("Open"), QString());

    // The single-instance test and the channel belong to the first run only: on a re-run they
    // would find this very process.
    if (firstRun) {
        state.instanceLock = std::make_unique<InstanceLock>(QString::fromLatin1(CommandChannel::MainProgram));
        // A restart waits for the old copy first, so the relay test below finds the old copy gone
        // rather than still running.
        if (state.commandLine.lock)
            WaitForLock(*state.instanceLock);
        // Returns before any form or setting is touched.
        if (RelayToRunningCopy(*state.instanceLock, state.commandLine.path, state.commandLine.lock)
            == StartRole::Relayed)
            return false;
    }

    api::LoadKeyboardLayouts();
    StartStarter(state);

    // The command form's target is cleared before the old forms are unloaded, so channel commands
    // stop reaching them while they go.
    if (state.commandForm)
        state.commandForm->SetTarget(nullptr);
    if (g_forms != nullptr && g_forms->MainFormLoaded()) {
        g_forms->RemoveTrayIcon();
        // UnloadAllForms defers deleting the widgets, which is why RunMainAgain runs start-up from
        // a timer rather than inside a form's handler.
        g_forms->UnloadAllForms();
    }
    if (firstRun)
        state.commandForm = std::make_unique<frmCmd>(*state.instanceLock);

    State().Mode = WindowMode::None;
    State().HiddenStart = state.HiddenStart;
    WriteRegistryValue(QStringLiteral("AppPath"), api::ProgramFolder());
    MeasureScreen(state);
    LoadCursors(state);
    const bool swapped = api::MouseButtonsSwapped();
    state.VkPrimaryButton = swapped ? 2 : 1;
    state.VkSecondaryButton = swapped ? 1 : 2;
    state.NameExtensions = ReadResourceLines(QStringLiteral("names/extensions.txt"));
    state.NameWords = ReadResourceLines(QStringLiteral("names/words.txt"));
    BuildColours(State());
    // The list's order comes again from the database that opens, as at the first start.
    SortState &sort = mdlMain::RecordsViewState().sort;
    sort.SortMode = -1;
    sort.DefaultSortMode = ListMode::DisplayOrder;
    state.WeakPasswords = ReadResourceLines(QStringLiteral("weakpasswords.txt"));

    // The saved settings are loaded before the defaults are registered, so RegisterDefaults reads
    // the saved language.
    mdlINI::LoadSettings(mdlINI::SettingsFile());
    WatchSettingsWrites();
    RegisterDefaults([](int language) { mdlLocalize::LoadLanguage(language); });
    state.SlideOutOn = mdlINI::OptionOn(Setting::SlideOut, 1);
    state.LastVersion = clsVersion();
    DatabaseState &db = Database::State();
    // Cleared on every run, so switching DisallowRecent on takes effect at once. Otherwise the
    // list is the tab-separated setting without repeats.
    db.RecentFiles.clear();
    if (!mdlINI::SettingOn(Setting::DisallowRecent))
        db.RecentFiles = SplitUnique(mdlINI::Settings().text(Setting::Recent), QLatin1Char('\t'));

    if (g_forms != nullptr) {
        g_forms->LoadMainWindow();
        if (!state.HiddenStart)
            RefreshTrayTip();
        FillRecentMenu();
        g_forms->SetLayoutButtonsVisible(api::KeyboardLayouts().size() > 1);
        g_forms->SetFontSize(SettingInt(Setting::FontSize));
    }
    state.AutoSaveOn = mdlINI::SettingOn(Setting::AutoSave);
    // Only a loaded main window gets the commands; otherwise the target stays null from the step
    // above.
    if (g_forms != nullptr && state.commandForm)
        state.commandForm->SetTarget(g_forms->MainFormLoaded() ? &state.commands : nullptr);

    // A re-run reopens the open database with KeptPassword.
    OpenFirstDatabase(state, !firstRun);
    if (g_forms != nullptr)
        g_forms->CheckUpdates();
    // The kept password is dropped once the database is open, so it does not outlive its use.
    state.KeptPassword.clear();
    ShowFirstWindow(state);
    // Lets the first show take place before the templates file is read.
    QCoreApplication::processEvents();
    mdlTemplates::LoadTemplates(mdlTemplates::TemplatesFilePath());

    state.StartupDone = true;
    state.firstRunDone = true;
    // Recovery files are told about on the first start only, not after each change of settings.
    if (firstRun)
        TellRecoveryFiles();
    return true;
}

void ApplySettings(const std::function<void()> &reopen)
{
    RunMainAgain([reopen] {
        // The login entry starts the program with "/h", so a start at login goes to the tray. A
        // non-empty failure text is shown as an error.
        const bool autorun = mdlINI::OptionOn(Setting::Autorun, 1);
        const QString failure = Autostart::SetEnabled(autorun, QStringLiteral("Korvanlet"),
                                                      QCoreApplication::applicationFilePath(), {QStringLiteral("/h")});
        if (!failure.isEmpty())
            api::ReportError(nullptr, failure);
        if (reopen)
            reopen();
    });
}

void RunMainAgain(const std::function<void()> &afterwards)
{
    // The old forms go while start-up runs: not from inside one of their own handlers.
    QTimer::singleShot(0, QCoreApplication::instance(), [afterwards] {
        (void)mdlINI::SaveSettings();
        // Taken after the settings are saved and before Main runs, for OpenFirstDatabase's re-run
        // path. Main's result is ignored: on a re-run it skips the relay test and always returns
        // true.
        Startup().KeptPassword = Database::State().MasterPassword;
        (void)Main();
        // The front view can be missing, and then the skin is not refreshed.
        if (FrontView *view = Views().front)
            view->RefreshSkin();
        if (afterwards)
            afterwards();
    });
}

} // namespace mdlMain

#pragma once

#include "BuildSettings.h"
#include "app/MouseCursor.h"
#include "app/frmCmd.h"
#include "app/mdlMain_update.h"
#include "platform/CommandChannel.h"
#include "tools/clsVersion.h"

#include <QCursor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// The command line of the program, read as tokens: "/lock", "/hdn" and "/t" are switches only as
// whole tokens, "/h" only as the last token; the first other token is the database path, made
// absolute because a running copy that it is relayed to has another working folder.
struct CommandLine {
    bool lock = false;      // "/lock": no relay; the last database opens locked
    bool hdn = false;       // "/hdn": no tray icon and no window at start
    bool hTrailing = false; // "/h" last: start in the tray
    bool test = false;      // "/t": test mode
    QString path;           // database to open, absolute; empty for none

    friend bool operator==(const CommandLine &, const CommandLine &) = default;
};

// What start-up and exit do to the forms and the window, which live in the main-window layer
// above application control. The main-window layer implements it and hands it to SetForms.
class ProgramForms {
public:
    virtual ~ProgramForms() = default;

    // True from the main window's load to its unload.
    [[nodiscard]] virtual bool MainFormLoaded() const = 0;
    // Loads frmMain; its load handler runs.
    virtual void LoadMainWindow() = 0;
    // Unloads every loaded form. The widgets are deleted once the current event has returned,
    // so that a form's own handler may lead here.
    virtual void UnloadAllForms() = 0;
    // Takes the tray icon away.
    virtual void RemoveTrayIcon() = 0;
    // The keyboard-layout buttons of the main window and of the PIN dialog.
    virtual void SetLayoutButtonsVisible(bool visible) = 0;
    // Font size of the records view and the editor.
    virtual void SetFontSize(int points) = 0;
    // The main window touches or crosses a screen edge.
    [[nodiscard]] virtual bool WindowAtScreenEdge() const = 0;
    // Hides the window again after a second unless reminders are due ("/h").
    virtual void StartHideTimer() = 0;
    // A tray host shows the program's icon, so a hidden window can come back from there.
    [[nodiscard]] virtual bool TrayAvailable() const = 0;
    // Shows the window minimised: out of sight, but on the task bar.
    virtual void ShowMainWindowMinimised() = 0;
    // The update check of the main window (it runs once per start-up).
    virtual void CheckUpdates() = 0;
};

// The program-wide values that start-up builds and many parts of the program read.
struct StartupState {
    bool StartupDone = false;
    bool TestSwitch = false;
    bool HiddenStart = false;
    CommandLine commandLine;

    // Pixels: the primary screen, or the virtual screen when there are several.
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
    // 1 and 2, or 2 and 1 with swapped mouse buttons.
    int VkPrimaryButton = 1;
    int VkSecondaryButton = 2;

    // The two mouse cursors of the program's pictures, in the order of MouseCursor; the system's
    // own shapes when a picture is missing.
    std::array<QCursor, 2> cursors{QCursor(Qt::ArrowCursor), QCursor(Qt::PointingHandCursor)};
    [[nodiscard]] const QCursor &cursor(MouseCursor kind) const { return cursors[static_cast<size_t>(kind)]; }
    // Words and extensions of random database names; weak-password patterns, most common first.
    QStringList NameWords;
    QStringList NameExtensions;
    QStringList WeakPasswords;
    bool SlideOutOn = true;
    bool AutoSaveOn = true;
    // The master password with which a re-run of start-up reopens the open database.
    QString KeptPassword;
    // The update check's result (LastVersion), made afresh by every run of start-up, and the
    // address of the maker's version file, which tests point at a loopback server.
    clsVersion LastVersion;
    QString VersionFileUrl = QString::fromUtf8(BuildSettings::VersionUrl);
    UpdateCheckState updateCheck;

    // The single-instance lock and the hidden command form live from the first start-up to the
    // end of the process; re-runs keep them.
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<frmCmd> commandForm;
    // What the command form acts on while a main window is loaded.
    ProgramCommands commands;
    bool firstRunDone = false;
    // True once ExitProgram has begun; endingSession once EndSession has; leaving once the exit
    // is past its questions and the database is settled (written, kept or given up by the user).
    bool exiting = false;
    bool endingSession = false;
    bool leaving = false;

    // Process services, replaced by tests: the arguments after the program's name, start a
    // detached program, send a channel command, end the process at once.
    std::function<QStringList()> arguments;
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    std::function<void(const QString &command, const QString &program)> sendCommand;
    std::function<void(int code)> terminate;
};

// How the first database is opened (start-up step 26).
struct OpenDecision {
    enum class Kind { OpenLocked, StartPage, OpenWithPassword };
    Kind kind = Kind::StartPage;
    QString path;
    QString password;

    friend bool operator==(const OpenDecision &, const OpenDecision &) = default;
};

// How the window is first shown (start-up step 29).
enum class ShowDecision {
    Nothing,         // "/hdn", or at no screen edge with "/lock" or a trailing "/h"
    ShowMinimised,   // as Nothing but without a tray to come back from: the task bar keeps it
    ShowInPlace,     // at a screen edge with "/lock"
    ShowThenHide,    // at a screen edge with a trailing "/h": hidden again after a second
    ShowSlidingUp,   // a normal start
};

namespace mdlMain {

// The start-up values as the window reads them; application control changes them through
// mdlMain::Startup() (app/internal/StateAccess.h).
[[nodiscard]] const StartupState &StartupView();

// The forms start-up and exit work on; nullptr for none.
// Installs the forms (nullptr: none) and returns the ones installed before. The window-side guard
// (app/WindowSide.h) is the one caller.
ProgramForms *SetForms(ProgramForms *forms);
// The second of a start in the tray ("/h") is over: the window hides again unless reminders are
// due.
void EndStartShow();
[[nodiscard]] ProgramForms *Forms();

// Reads the arguments that follow the program's name.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList &arguments);

// Grey levels of ColorGrey and ColorGreyLight from the grey levels of the window background (a)
// and the window text (b), rounded half to even.
[[nodiscard]] std::pair<int, int> GreyLevels(double a, double b);

// Registers the default of every setting in the order of the settings file. The language is
// loaded between "AllowCopyStack" and "DefTags", whose default is message 210.
void RegisterDefaults(const std::function<void(int language)> &loadLanguage);

// The pieces of text split at separator, empty ones dropped, each kept once (compared without
// regard to case, the first spelling kept).
[[nodiscard]] QStringList SplitUnique(const QString &text, QChar separator);

// The lines of a text file of the program folder as UTF-8; empty lines dropped. Empty when the
// file is missing.
[[nodiscard]] QStringList ReadResourceLines(const QString &relativePath);

// A start opens the command line's path locked, else the start page without a last database,
// else the last database, locked with "/lock". A re-run of start-up keeps the database that is
// open (openPath; else the last one) with the kept password: the command line was for the start.
[[nodiscard]] OpenDecision DecideOpen(const CommandLine &commandLine, const QString &databaseSetting,
                                      const QString &keptPassword, bool rerun = false,
                                      const QString &openPath = QString());
[[nodiscard]] ShowDecision DecideShow(const CommandLine &commandLine, bool atScreenEdge, bool trayAvailable);

// The program's start-up; the settings dialog runs it again, in the same process, after it has
// saved the settings and put the open database's password into KeptPassword. Returns false when
// this copy handed its request to a running copy and must end.
[[nodiscard]] bool Main();

// Applies changed settings the way the settings dialog does once it has closed: after the current
// event has returned, the settings are written, the open database's password is kept in
// KeptPassword, start-up runs again (the forms made anew, the same database reopened unlocked)
// and the skin is painted; then afterwards runs, when given.
void RunMainAgain(const std::function<void()> &afterwards = {});
// What the settings dialog's OK and Apply do: RunMainAgain, then the login entry follows
// "autorun" (it starts the program in the tray; a failure is told in a box), then reopen runs
// when given (Apply shows the dialog again).
void ApplySettings(const std::function<void()> &reopen);

// Ends the program: an edit in progress is ended the way the editor ends it (committed, or the
// user is asked; choosing to go on editing cancels the exit), a changed database saved (unless
// noSave; when it cannot be written the user is asked whether to lose the changes, and No cancels
// the exit),
// the tray icon removed, every form unloaded, the channel closed and the settings written. Then
// restart starts this program again locked ("/lock", and "/hdn" when hidden); without restart
// the starter is told "Close" unless hidden. The process ends, except in test mode.
void ExitProgram(bool restart, bool noSave, bool hidden);

// The end of the desktop session or a request to end the process. An edit in progress is
// committed, open questions are closed, the changes are written or, when they cannot be, kept in
// a recovery file; then the program ends as ExitProgram ends it. Nothing is asked, except when
// the changes could be written nowhere and mayAsk (given, and asked only then) says the session
// lets the program ask: then No keeps the program and its changes, and the result is false.
[[nodiscard]] bool EndSession(const std::function<bool()> &mayAsk);

// For an end of the process that the program does not control (the display connection lost):
// an edit in progress and unsaved changes go to a recovery file, also while an exit, a lock or an
// open waits for the user's answer. Touches no window; does nothing once the exit is past its
// questions.
void KeepUnsavedAtProcessEnd();

} // namespace mdlMain

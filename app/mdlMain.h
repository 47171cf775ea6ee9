#pragma once

#include "app/MainWindowViews.h"
#include "app/MenuEntry.h"
#include "app/ModePanelsView.h"
#include "app/MouseCursor.h"
#include "app/ToolbarButton.h"
#include "app/WindowMode.h"
#include "app/mdlMain_hotkey.h"
#include "tools/clsSlide.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

// Messages that must reach the user and wait until the status line is shown and no other message
// holds it; the timer looks again every tenth of a second while one waits.
struct WaitingStatus {
    WaitingStatus();
    QStringList messages;
    QTimer timer;
};

// Application control's program-wide state of the main window.
struct MainState {
    WindowMode Mode = WindowMode::None;
    // The reminder notice is up over the records view.
    bool LockInfoShown = false;
    // The program was started with "/hdn": the tray icon goes up at the first show.
    bool HiddenStart = false;
    // The skin has been painted by a show.
    bool FirstShowDone = false;
    // Clock value when ShowStatus last showed a held message; 0 for none.
    double HeldAt = 0;
    // The status line shows a kept message, which goes with the user's next action.
    bool StatusKept = false;
    WaitingStatus waiting;
    // Pressed states last sent to the toolbar buttons.
    std::array<bool, ToolbarButtonCount> ButtonStates{};

    // Colours of the window, computed by start-up from the system colours.
    QColor ColorGrey{102, 102, 102};
    QColor ColorCyan{0, 200, 255};
    QColor ColorTeal{0, 150, 150};
    QColor ColorLightBlue{100, 180, 255};

    // Seconds since midnight (the status line's clock); tests set their own.
    std::function<double()> clock;
    // The global hot key's poll, grab and the settings dialog's capture, from tick to tick.
    HotKeyCheckState hotKeyCheck;
    HotKeyCaptureState hotKeyCapture;
    HotKeyGrabState hotKeyGrab;
    // The main window as an edge panel at a screen edge.
    clsSlide WindowSlide;
    // The user is being asked whether to go on without the changes that could not be written.
    bool AskingToLeave = false;
};

// Which commands can be used now, and the delete button's tip; RefreshCommands writes it to the
// toolbar and the main menu.
struct CommandState {
    QMap<ToolbarButton, bool> buttonEnabled;
    bool lockPressed = false;
    QString deleteTip; // empty: the tip stays
    QMap<MenuEntry, bool> menuEnabled;
};

// What the command state depends on.
struct CommandInputs {
    WindowMode mode = WindowMode::None;
    bool noDatabase = true;
    bool hasDatabasePath = false;
    bool currentRecordUsable = false; // a current record that is not deleted
    bool editorHasSelection = false;
    bool quickPinAllowed = true; // the setting "disallowquickpin" is off
};

namespace mdlMain {

// The window's modes as the window reads them; application control changes them through
// mdlMain::State() (app/internal/StateAccess.h).
[[nodiscard]] const MainState &StateView();

// Installs the parts of the main window (all null: none) and returns those installed before. The
// window-side guard (app/WindowSide.h) is the one caller.
MainWindowViews SetViews(const MainWindowViews &views);
// The parts of the main window; each is null while none is installed.
[[nodiscard]] const MainWindowViews &Views();

// True when no database is unlocked (no master password is held).
[[nodiscard]] bool NoDatabase();
// True when a database path is known.
[[nodiscard]] bool HasDatabasePath();

// --- Modes ------------------------------------------------------------------------------------

// What the window shows in a mode. pinAllowed: a quick PIN is set and allowed; autoSave: the
// setting "AutoSave".
[[nodiscard]] ModeView ModeViewFor(WindowMode mode, const QString &caption, bool hasDatabasePath,
                                   bool pinAllowed, bool autoSave, const MainState &state);
// Switches the window to a mode; caption replaces message 76 in "Edit" when not empty.
void SetMode(WindowMode newMode, const QString &caption = QString());
// The alert icon of the caption bar: up in "Main" while the reminder notice is.
void ArrangeCaption();
// Shows or hides the reminder notice over the records view.
void SetLockInfo(bool show);

// --- Showing and hiding, status line -------------------------------------------------------------

// Shows the window opaque and on top; with slideUp it also comes out from a screen edge.
void ShowMainWindow(bool slideUp);
void HideMainWindow();
// The window slides into its screen edge and the program that was in front before gets the
// foreground back; with fadeAfter it turns invisible once parked.
void SlideDown(bool fadeAfter);
// Shows message in the status line, capitalised; it goes after 1.5 s, or with keep 1.5 s after
// the user's next action (EndKeptStatus). With hold, messages of the next second are dropped.
// Without a window (start-up, exit) it goes to the standard error.
void ShowStatus(const QString &message, bool keep = false, bool hold = false);
// The user acted in the window: a kept message now goes as an ordinary one does.
void EndKeptStatus();
// True within the second after a held message was shown.
[[nodiscard]] bool StatusHeld();
// Shows message in the status line, kept and held, once the line is seen (in "Main" and "Edit")
// and free of a held message; until then it waits behind any message still waiting, never
// dropped. The same text is not queued twice.
void ShowStatusWhenSeen(const QString &message);
// The notice strip of the lock panel; without a window a notice shown goes to the standard error.
void ShowLockNotice(bool show, const QString &text);
// A message for the user that arrives while no window is loaded: it goes to the standard error.
void ReportWithoutWindow(const QString &message);
// The message for a settings file that could not be written, with the system's reason.
[[nodiscard]] QString SettingsWriteFailure(const QString &reason);
// After a write of the settings file: a failure of the cipher library is shown in a box, and a
// failure stays in the status line with the system's reason.
void ReportSettingsWrite(bool ok, const QString &reason, const QString &cipherError);
// Reports every later write of the installed settings store through ReportSettingsWrite.
void WatchSettingsWrites();
void PreventClicks();
// The pointer over the records view.
void SetMouseCursor(MouseCursor kind);
void RefreshTrayTip();
// "Korvanlet (" & hot-key text & ")"; "Korvanlet" without a hot key.
[[nodiscard]] QString TrayTip(const QString &hotKeyText);

// --- Commands ---------------------------------------------------------------------------------

[[nodiscard]] CommandState ComputeCommandState(const CommandInputs &inputs);
void RefreshCommands();
void SetToolbarButtonEnabled(ToolbarButton button, bool value);
void SetToolbarButtonPressed(ToolbarButton button, bool value);
void ShowSearchPanel(bool show);
void ClearSearchBox();
// After a paste into the editor: the edit counts as changed and, with "AutoSave" on, the
// auto-save count starts again.
void RestartAutoSaveTimer();

} // namespace mdlMain

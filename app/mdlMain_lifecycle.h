#pragma once

#include "app/WindowMode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

class RandomSource;

// One entry of the recent-files menu: the caption shown and the full path it opens.
struct RecentMenuEntry {
    QString caption;
    QString path;

    friend bool operator==(const RecentMenuEntry &, const RecentMenuEntry &) = default;
};

// The main-window controls the database lifecycle works on. The main window implements it and
// the window-side guard (app/WindowSide.h) installs it; without one the procedures change state only.
class LifecycleView {
public:
    virtual ~LifecycleView() = default;

    // Caption bar text.
    virtual void setCaption(const QString &text) = 0;
    // The create panel's path box gets a path; the focus goes to its password box.
    virtual void startNewDatabase(const QString &displayPath) = 0;
    // Focus into the current-password box of the change panel.
    virtual void focusChangePassword() = 0;
    // Focus into the unlock password box.
    virtual void focusPassword() = 0;
    // Captions of the nine PIN pad buttons, index 0 to 8.
    virtual void setPinCaptions(const std::array<QString, 9> &captions) = 0;
    // Recent-files entries of the file menu and the separator above them.
    virtual void setRecentMenu(const QList<RecentMenuEntry> &entries, bool separatorVisible) = 0;
    [[nodiscard]] virtual bool windowVisible() const = 0;
};

// Services of the lifecycle that live in other parts of the program; start-up fills them.
struct LifecycleServices {
    // Words and extensions of random database names.
    std::function<QStringList()> nameWords;
    std::function<QStringList()> nameExtensions;
    // Patterns of commonly used passwords, the most common first.
    std::function<QStringList()> weakPasswords;
    // The edge slide of the main window: active, and its restart once the window is out of
    // sight (with hide it slides the window out first). Empty: the window has no slide.
    std::function<bool()> slideEnabled;
    std::function<void(bool hide)> slideOutAndRestart;
    // Ends the program and starts it again locked.
    std::function<void()> restartLocked;
    // Waits, letting window events run.
    std::function<void(int milliseconds)> pause;
};

// Which way a lock goes.
enum class LockRoad {
    Refocus,      // already locked: the lock button pressed, focus to the password box
    Reopen,       // the database is read again without its password
    Restart,      // the program restarts locked at once
    SlideRestart, // the window slides out, then the program restarts locked
};

namespace mdlMain {

// Installs the lifecycle's view (nullptr: none) and returns the one installed before. The
// window-side guard (app/WindowSide.h) is the one caller.
LifecycleView *SetLifecycleView(LifecycleView *view);
// The services in use: the application context's, which tests change in place.
[[nodiscard]] LifecycleServices &Lifecycle();
// Installs services (nullptr: none) and returns the ones installed before. The context guard
// (app/AppContext.h) is the one caller.
LifecycleServices *SetLifecycle(LifecycleServices *services);
// The program's own: start-up's lists, its restart, a pause that keeps the window painted.
[[nodiscard]] LifecycleServices DefaultLifecycleServices();

// The quick PIN of a hexadecimal digest: its first four digits 1 to 9, padded with "1".
[[nodiscard]] int QuickPinFromDigest(QStringView hexDigest);
// The quick PIN of the master password; 0 while no database is unlocked.
[[nodiscard]] int GetQuickPin();

// Keeps the quick PIN of the database at path, unlocked with password, while the setting
// "disallowquickpin" is off; with it on, no PIN is kept.
void KeepQuickPin(const QString &password, const QString &path);
// Forgets the quick PIN, the password it stands for and the database it belongs to.
void ForgetQuickPin();
// A quick PIN is kept and allowed: the PIN dialog has one to show.
[[nodiscard]] bool QuickPinShowable();

// The digits 1 to 9 in a random order.
[[nodiscard]] std::array<QString, 9> ShuffledPinCaptions(RandomSource &random);
// Gives the PIN pad a fresh order.
void ShufflePinPad();

// A path for a new database in display form: a random word with a random lower-case extension,
// in the folder of a shown path, or in "LastFolder" (the documents folder by default).
[[nodiscard]] QString MakeRandomFileName(const QString &folder);

// The create panel with a random path.
void NewDatabase();
// Chooses an existing file and opens it locked.
void OpenDatabaseDialog();
// Opens another database locked: its quick PIN and the deleted list of the old one are dropped.
void OpenOtherDatabase(const QString &path);

// The road of a lock. The slide takes over only while the window is up: a hidden window never
// slides, so its lock must happen at once.
[[nodiscard]] LockRoad ChooseLockRoad(WindowMode mode, bool hide, bool allowRestart, bool lockRestart,
                                      bool slideEnabled, bool windowVisible);
// Locks the open database. An edit in progress is committed and the changes written first; when
// they cannot be, the user is asked whether to lose them (No keeps the database open), or, with
// userPresent false (the idle lock), they go to a recovery file without a question.
void LockDatabase(bool hide, bool allowRestart, bool userPresent = true);

// Clears the per-database values before another database is read or created.
void ResetDatabaseState();

void ShowStartPage(bool force, bool showWindow);
void ShowChangePassword();

// While "disallowshortpasswords" is on, a password weaker than the minimum is refused with a
// message; true then.
[[nodiscard]] bool RefusedAsWeak(const QString &password);
// What is wrong with a new password and its repeat (trimmed): the message that says so, or empty
// when they will do.
[[nodiscard]] QString NewPasswordProblem(const QString &fresh, const QString &repeat);
// The create and change panels' buttons can be pressed once every box holds something; what is
// wrong beyond that, the press tells.
[[nodiscard]] bool CreateReady(const QString &path, const QString &fresh, const QString &repeat);
[[nodiscard]] bool ChangeReady(const QString &current, const QString &fresh, const QString &repeat);

enum class PasswordChange { Changed, NoDatabase, WrongCurrent, BadNewPassword, RefusedAsWeak, NotSaved };
// The change panel's request: current must be the master password, fresh (trimmed) not empty
// and equal to repeat (trimmed). The database is written under the new password, and its saved
// searches and the quick PIN follow it; the status line says so once the records are back. A
// refusal is told in a box with its reason; a failed write keeps the old password everywhere.
[[nodiscard]] PasswordChange ChangePassword(const QString &current, const QString &fresh, const QString &repeat);

enum class DatabaseCreation { Created, BadNewPassword, RefusedAsWeak, NoPath, NotReplaced, EditKept, ChangesKept, NotSaved };
// The create panel's request: a new database at shownPath (display form) under fresh (trimmed),
// which must equal repeat (trimmed). An existing file is replaced only when replaceConfirmed (the
// file dialog asked) or the user says so now. What is open is committed and written first; its
// quick PIN goes. Created, the new database is open and unlocked. A refusal is told in a box.
[[nodiscard]] DatabaseCreation CreateDatabase(const QString &shownPath, const QString &fresh, const QString &repeat,
                                              bool replaceConfirmed);

// The mode after the panel of mode panel ("New", "Change" or "Start") closes without its work:
// the records while a database is unlocked, else its lock panel; after "New" and "Start" the start
// page when no database is known.
[[nodiscard]] WindowMode ModeAfterPanel(WindowMode panel, bool unlocked, bool hasDatabasePath);
// Closes that panel: switches to ModeAfterPanel of the open database.
void ClosePanel(WindowMode panel);

[[nodiscard]] QList<RecentMenuEntry> RecentMenuEntries(const QStringList &recentFiles, bool disallowRecent);
void FillRecentMenu();

} // namespace mdlMain

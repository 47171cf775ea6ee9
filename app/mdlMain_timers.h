#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

// The periodic work of the main window's timers that belongs to application control: the idle
// lock, the reminder check, the watchdog of the database path and the daily backup's decision.

// The idle clock: time since the last user activity, in seconds of a clock that keeps running
// while the system sleeps.
class IdleWatch {
public:
    // A key reached the main window.
    void activity(double now) { m_lastActivity = now; }
    // One tick of the idle timer: true when the database must be locked now. The lock test comes
    // before the pointer test, so idle time is measured to the last tick that saw a move; a lock
    // starts the count again.
    [[nodiscard]] bool tick(double now, QPoint pointer, bool lockOn, int limitMinutes, bool databaseOpen);

private:
    std::optional<double> m_lastActivity;
    QPoint m_pointer;
};

// The watchdog's count of ticks that found the database path gone.
struct WatchdogState {
    int misses = 0;
    // The unsaved changes could be written nowhere: the program stays until the path is back.
    bool keptChanges = false;
    // The starter was told and the exit has begun.
    bool handedOver = false;
};

struct TimerState {
    IdleWatch idle;
    // Minute (since the clock's epoch) of the reminder timer's last tick.
    std::optional<qint64> lastEventMinute;
    WatchdogState watchdog;
    // Seconds on the idle clock; tests set their own.
    std::function<double()> bootClock;
};

namespace mdlMain {

// The database path must be found missing this many ticks in a row before the program hands
// over to the starter: a short hiccup of a network share does not end the program.
inline constexpr int WatchdogMisses = 3;

// Minutes of the idle lock for the setting "lockaftertime" 0 to 10: 1, 2, 3, 5, 10, 15, 20, 25,
// 30, 45 or 60; another value counts as the default 4 (10 minutes).
[[nodiscard]] int LockAfterMinutes(int setting);
[[nodiscard]] int GetLockAfterMinutes();

// A key or a click reached the main window: the idle count starts again and a kept status
// message goes as an ordinary one does.
void NoteUserActivity();
// The idle timer's tick (every second): with "LockNoActivity" on, an unlocked database locks,
// whatever the mode, once the idle time passes the limit.
void tmrAct_Timer();
// The reminder timer's tick (every second): the reminders are checked once the minute changed.
void tmrEvents_Timer();
// The watchdog's tick (every second) for the database path. After WatchdogMisses ticks without
// it, an edit in progress is committed and unsaved changes written, or kept in a recovery file;
// when neither can be written, the program stays and keeps them; otherwise the starter is told to
// start this program again once the path is back, and the program ends without saving.
void tmrCheckApp_Timer();

// The daily backup: on, a day or more since the last attempt, and changed since the last upload.
[[nodiscard]] bool BackupDue(bool backupEnabled, double now, double lastUploadStart, double lastChangeDate,
                             double lastUploadDone);

} // namespace mdlMain

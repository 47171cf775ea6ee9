#include "app/mdlMain_timers.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/frmCmd.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_events.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/api_input.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "platform/BootClock.h"
#include "platform/CommandChannel.h"

#include <array>

bool IdleWatch::tick(double now, QPoint pointer, bool lockOn, int limitMinutes, bool databaseOpen)
{
    if (!m_lastActivity)
        m_lastActivity = now;
    bool lock = false;
    if (lockOn && databaseOpen && now - *m_lastActivity > limitMinutes * 60.0) {
        lock = true;
        m_lastActivity = now;
    }
    if (pointer != m_pointer) {
        m_pointer = pointer;
        m_lastActivity = now;
    }
    return lock;
}

namespace mdlMain {
namespace {

ContextSlot<TimerState> g_timers("mdlMain::Timers()");

} // namespace

TimerState &Timers()
{
    TimerState &state = g_timers.get();
    if (!state.bootClock)
        state.bootClock = [] { return BootClock::seconds(); };
    return state;
}

TimerState *SetTimers(TimerState *state)
{
    return g_timers.install(state);
}

int LockAfterMinutes(int setting)
{
    static constexpr std::array<int, 11> minutes{1, 2, 3, 5, 10, 15, 20, 25, 30, 45, 60};
    if (setting < 0 || setting >= static_cast<int>(minutes.size()))
        setting = 4;
    return minutes[static_cast<std::size_t>(setting)];
}

int GetLockAfterMinutes()
{
    return LockAfterMinutes(mdlINI::GetOption(Setting::LockAfterTime, 4).toInt());
}

void NoteUserActivity()
{
    TimerState &timers = Timers();
    timers.idle.activity(timers.bootClock());
    EndKeptStatus();
}

void tmrAct_Timer()
{
    TimerState &timers = Timers();
    double x = 0;
    double y = 0;
    api::GetCursorXY(x, y);
    // Every mode with an unlocked database counts: the change panel and the start page leave it open too.
    if (timers.idle.tick(timers.bootClock(), QPoint(int(x), int(y)), mdlINI::OptionOn(QStringLiteral("LockNoActivity"), 0),
                         GetLockAfterMinutes(), !NoDatabase()))
        LockDatabase(true, true, false);
}

void tmrEvents_Timer()
{
    static_cast<void>(mdlMain::CheckEventsAtMinute(Timers().lastEventMinute));
}

void tmrCheckApp_Timer()
{
    WatchdogState &watch = Timers().watchdog;
    if (watch.handedOver)
        return;
    const QString path = Database::State().DatabasePath;
    if (path.isEmpty() || api::PathExists(path)) {
        watch = {};
        return;
    }
    if (++watch.misses < WatchdogMisses || watch.keptChanges)
        return;
    // Typed text and unsaved records are written first, or, where the file cannot be written, to
    // a recovery file; when not even that can be written they stay in the running program, which
    // waits for the path to come back. Set first, the flag also keeps ticks from starting again.
    watch.keptChanges = true;
    mdlMain::KeepPendingEditUnasked();
    // Only an editor still open holds typed text: the flag outlives a closed editor, whose
    // emptying counts as a change.
    const bool typedTextKept = State().Mode == WindowMode::Edit && Database::State().EditDirty;
    if (typedTextKept || !mdlMain::SaveBeforeLeaving(false))
        return;
    watch.keptChanges = false;
    if (api::PathExists(path)) {
        watch = {};
        return;
    }
    watch.handedOver = true;
    Startup().sendCommand(StarterRunCommand(path), QString::fromLatin1(CommandChannel::StarterProgram));
    ExitProgram(false, true, true);
}

bool BackupDue(bool backupEnabled, double now, double lastUploadStart, double lastChangeDate, double lastUploadDone)
{
    return backupEnabled && now - lastUploadStart >= 1.0 && lastChangeDate > lastUploadDone;
}

} // namespace mdlMain

/*
 * Tests the idle-lock, backup-timing and watchdog logic. The pure helpers LockAfterMinutes and
 * BackupDue are checked against tables, and IdleWatch is driven with explicit times and pointer
 * positions. TimerFixture then installs a fake boot clock and hooks into the shared AppContext so
 * that tmrAct_Timer and tmrCheckApp_Timer record locks, sent commands and exits in a log instead
 * of acting. Each fixture test needs SetUp's hooks and options in place before its first tick.
 */
#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_timers.h"

#include "database/DatabaseState.h"
#include "foundation/mdlINI.h"

#include "common/FakeDesktop.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(LockAfterMinutes, SettingTable)
{
    // Setting n maps to minutes[n] for settings 0 to 10.
    const int minutes[] = {1, 2, 3, 5, 10, 15, 20, 25, 30, 45, 60};
    for (int setting = 0; setting <= 10; ++setting)
        EXPECT_EQ(mdlMain::LockAfterMinutes(setting), minutes[setting]) << setting;
    // The expectation is that any setting outside 0 to 10 falls back to ten minutes.
    for (const int bad : {-1, 11, 1000})
        EXPECT_EQ(mdlMain::LockAfterMinutes(bad), 10) << bad;
}

// Ticks once a second from start up to (not past) the first lock; the time of that lock, or
// -1 when none came within the limit.
double firstLockAfter(IdleWatch &watch, double start, int limitMinutes, double until)
{
    // The returned value is relative to start: a lock at tick 1061 from start 1000 gives 61.
    for (double now = start; now <= until; now += 1)
        if (watch.tick(now, {}, true, limitMinutes, true))
            return now - start;
    return -1;
}

TEST(IdleWatch, LocksAtTheFirstTickPastEachLimit)
{
    for (const int limit : {1, 2, 3, 5, 10, 15, 20, 25, 30, 45, 60}) {
        IdleWatch watch;
        // With limit 1, ticks run from 1000 and the first lock comes at 1061, not 1060. A tick
        // exactly limit*60 seconds after the first one does not lock; only a tick past it does.
        EXPECT_EQ(firstLockAfter(watch, 1000, limit, 1000 + limit * 60 + 5), limit * 60 + 1) << limit;
        // The lock starts the count again: no second lock at the next tick.
        EXPECT_FALSE(watch.tick(1000 + limit * 60 + 2, {}, true, limit, true));
    }
}

TEST(IdleWatch, KeysAndPointerMovesStartTheCountAgain)
{
    IdleWatch watch;
    // The same pointer position at both ticks counts as no movement.
    EXPECT_FALSE(watch.tick(0, {5, 5}, true, 1, true));
    EXPECT_FALSE(watch.tick(50, {5, 5}, true, 1, true));
    // A key at 55 restarts the count from 55 rather than from the first tick at 0.
    watch.activity(55);
    EXPECT_FALSE(watch.tick(100, {5, 5}, true, 1, true));
    EXPECT_FALSE(watch.tick(115, {5, 5}, true, 1, true)) << "60 s since the key";
    // The tick is at 115 again, but the pointer has moved from {5,5} to {6,5}, so the count
    // restarts from 115.
    EXPECT_FALSE(watch.tick(110 + 5, {6, 5}, true, 1, true)) << "a move counts";
    // At 175 exactly 60 s have passed since the move, which is not yet past the limit; 176 is.
    EXPECT_FALSE(watch.tick(175, {6, 5}, true, 1, true));
    EXPECT_TRUE(watch.tick(176, {6, 5}, true, 1, true));
}

TEST(IdleWatch, AMoveSeenAtTheLockingTickComesTooLate)
{
    IdleWatch watch;
    EXPECT_FALSE(watch.tick(0, {}, true, 1, true));
    // After 61 idle seconds the lock wins even though this very tick sees a new pointer position.
    EXPECT_TRUE(watch.tick(61, {9, 9}, true, 1, true));
}

TEST(IdleWatch, NothingLocksWithTheSettingOffOrNoDatabase)
{
    IdleWatch off;
    IdleWatch closed;
    for (double now = 0; now < 200; now += 1) {
        // The third argument false is the setting off, and on the next line the fifth argument
        // false is no database; either alone is enough to keep every tick from locking.
        EXPECT_FALSE(off.tick(now, {}, false, 1, true));
        EXPECT_FALSE(closed.tick(now, {}, true, 1, false));
    }
}

TEST(IdleWatch, TimeAsleepCountsAsIdle)
{
    IdleWatch watch;
    EXPECT_FALSE(watch.tick(100, {}, true, 10, true));
    EXPECT_FALSE(watch.tick(101, {}, true, 10, true));
    // The boot clock jumped over three hours of suspend: the first tick after waking locks.
    EXPECT_TRUE(watch.tick(101 + 3 * 3600, {}, true, 10, true));
}

TEST(BackupDue, Table)
{
    // Times here are in days, so now - 1.0 is one day before now and now - 0.99 is just under a
    // day.
    const double now = 45000.5;
    const struct {
        bool enabled;
        double lastStart, lastChange, lastDone;
        bool due;
    } cases[] = {
        {true, now - 1.0, now - 0.1, now - 2.0, true},   // a day since the last try, changed since
        {true, 0, now - 0.1, 0, true},                   // never uploaded
        {false, now - 5.0, now - 0.1, now - 5.0, false}, // backup off
        {true, now - 0.99, now - 0.1, now - 2.0, false}, // tried less than a day ago
        {true, now - 30.0, now - 10.0, now - 9.0, false}, // unchanged since the last upload
        {true, now - 30.0, now - 9.0, now - 9.0, false},  // changed at the same moment as uploaded
    };
    // The table's last two rows show that a change must be strictly later than the last upload for
    // a backup to be due.
    for (const auto &c : cases)
        EXPECT_EQ(mdlMain::BackupDue(c.enabled, now, c.lastStart, c.lastChange, c.lastDone), c.due)
            << c.enabled << " " << c.lastStart << " " << c.lastChange << " " << c.lastDone;
}

// The timers' ticks with a fake boot clock, pointer and process services.
class TimerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // idleFor advances the fixture's now, and every tick reads it through this clock.
        timers.bootClock = [this] { return now; };
        main.clock = [] { return 0.0; };
        // The send and terminate hooks only write to log, so a watchdog handover can be checked
        // without another process or an exit.
        startup.sendCommand = [this](const QString &command, const QString &program) {
            log << QStringLiteral("send %1 to %2").arg(command, program);
        };
        startup.terminate = [this](int code) { log << QStringLiteral("terminate %1").arg(code); };
        mdlMain::Lifecycle().restartLocked = [this] { log << QStringLiteral("lock"); };
        mdlMain::Lifecycle().slideEnabled = nullptr;
        // lockaftertime 0 selects the one-minute limit from the setting table.
        mdlINI::SetOption(QStringLiteral("LockNoActivity"), 1);
        mdlINI::SetOption(QStringLiteral("lockaftertime"), 0);
        mdlINI::SetOption(QStringLiteral("lockrestart"), 1);
    }
    // Ticks the idle timer once a second for the given seconds.
    void idleFor(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            now += 1;
            mdlMain::tmrAct_Timer();
        }
    }
    void unlock(WindowMode mode)
    {
        main.Mode = mode;
        db.MasterPassword = QStringLiteral("secret");
    }

    TestSupport::PrivateUserFolders dir;
    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    TimerState &timers = ctx->timers;
    MainState &main = ctx->main;
    StartupState &startup = ctx->startup;
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    QStringList log;
    // Time starts at 500 so the first tick is not at zero.
    double now = 500;
};

TEST_F(TimerFixture, EveryModeWithAnUnlockedDatabaseLocksAfterAMinute)
{
    for (const WindowMode mode :
         {WindowMode::Main, WindowMode::Edit, WindowMode::Change, WindowMode::Start, WindowMode::New}) {
        log.clear();
        // Resetting TimerState also drops its bootClock, which is why the clock is installed again
        // on the next line.
        timers = TimerState{};
        timers.bootClock = [this] { return now; };
        unlock(mode);
        // This first tick starts the count, so 60 more ticks stay quiet and the 61st locks, as in
        // the IdleWatch tests.
        mdlMain::tmrAct_Timer();
        idleFor(60);
        EXPECT_TRUE(log.isEmpty()) << mode;
        idleFor(1);
        EXPECT_EQ(log, QStringList{QStringLiteral("lock")}) << mode;
    }
}

TEST_F(TimerFixture, ALockedDatabaseOrTheSettingOffNeverLocks)
{
    // In Lock mode the database counts as closed, so three minutes of idling must not lock.
    main.Mode = WindowMode::Lock;
    mdlMain::tmrAct_Timer();
    idleFor(180);
    unlock(WindowMode::Main);
    mdlINI::SetOption(QStringLiteral("LockNoActivity"), 0);
    idleFor(180);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TimerFixture, KeyAndPointerActivityKeepTheDatabaseOpen)
{
    unlock(WindowMode::Main);
    mdlMain::tmrAct_Timer();
    idleFor(50);
    // Activity noted after 50 idle seconds restarts the count, so the next 50 ticks stay under the
    // limit.
    mdlMain::NoteUserActivity();
    idleFor(50);
    // The fake desktop's pointer moves between ticks; the next tick sees it and restarts the count
    // once more.
    desktop.input->pointer = {300, 200};
    idleFor(55);
    EXPECT_TRUE(log.isEmpty());
    idleFor(10);
    EXPECT_EQ(log, QStringList{QStringLiteral("lock")});
}

TEST_F(TimerFixture, TheLimitFollowsTheSetting)
{
    unlock(WindowMode::Main);
    // Setting 2 is three minutes, so 180 ticks stay quiet and the 181st locks.
    mdlINI::SetOption(QStringLiteral("lockaftertime"), 2);
    mdlMain::tmrAct_Timer();
    idleFor(180);
    EXPECT_TRUE(log.isEmpty());
    idleFor(1);
    EXPECT_EQ(log, QStringList{QStringLiteral("lock")});
}

TEST_F(TimerFixture, WatchdogHandsOverAfterThreeMissesOnce)
{
    const QString path = dir.path() + QStringLiteral("/notes.kvl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    db.DatabasePath = path;
    // While the database file exists a tick counts no miss and does nothing.
    mdlMain::tmrCheckApp_Timer();
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    mdlMain::tmrCheckApp_Timer();
    mdlMain::tmrCheckApp_Timer();
    EXPECT_TRUE(log.isEmpty()) << "two misses are a hiccup";
    // The third consecutive miss sends the database path to the starter program and then
    // terminates with code 0, in that order.
    mdlMain::tmrCheckApp_Timer();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("send ")));
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("|") + path + QStringLiteral(" to KorvanletStarter"))) << log[0].toStdString();
    EXPECT_EQ(log[1], QStringLiteral("terminate 0"));
    // Once handed over, further misses must not send or terminate again.
    for (int i = 0; i < 5; ++i)
        mdlMain::tmrCheckApp_Timer();
    EXPECT_EQ(log.size(), 2) << "one message and one exit";
}

TEST_F(TimerFixture, WatchdogCountsOnlyConsecutiveMissesAndIgnoresNoPath)
{
    // With no DatabasePath set, a tick is not a miss.
    mdlMain::tmrCheckApp_Timer();
    const QString path = dir.path() + QStringLiteral("/gone.kvl");
    db.DatabasePath = path;
    mdlMain::tmrCheckApp_Timer();
    mdlMain::tmrCheckApp_Timer();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Finding the file again resets the count, so the two earlier misses do not add to the two
    // that follow.
    mdlMain::tmrCheckApp_Timer();
    ASSERT_TRUE(QFile::remove(path));
    mdlMain::tmrCheckApp_Timer();
    mdlMain::tmrCheckApp_Timer();
    EXPECT_TRUE(log.isEmpty());
    mdlMain::tmrCheckApp_Timer();
    EXPECT_EQ(log.size(), 2);
}

TEST_F(TimerFixture, WatchdogKeepsAnEditThatCannotBeWritten)
{
    // The edit has unsaved text and the path's folder does not exist.
    unlock(WindowMode::Edit);
    db.DatabasePath = dir.path() + QStringLiteral("/drive/notes.kvl");
    db.EditDirty = true;
    for (int i = 0; i < 10; ++i)
        mdlMain::tmrCheckApp_Timer();
    EXPECT_TRUE(log.isEmpty()) << "the program stays with the typed text";
    EXPECT_TRUE(db.EditDirty);
    // The user finished the edit and the drive came back: the watchdog starts afresh.
    db.EditDirty = false;
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/drive")));
    QFile file(db.DatabasePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    mdlMain::tmrCheckApp_Timer();
    // With the file back and no dirty edit, the miss count and the keptChanges flag both return to
    // their starting values.
    EXPECT_EQ(timers.watchdog.misses, 0);
    EXPECT_FALSE(timers.watchdog.keptChanges);
}

// Unsaved records that cannot be written to the vanished path go to a recovery file before the
// program hands over; when not even that can be written, the program stays with them.
TEST_F(TimerFixture, WatchdogKeepsUnsavedRecordsThatCannotBeWritten)
{
    unlock(WindowMode::Main);
    db.DatabasePath = dir.path() + QStringLiteral("/drive/notes.kvl");
    // One modified record stands for unsaved list data.
    db.list.Records = {QStringLiteral("Unsaved\t")};
    db.list.Modified = true;
    // No recovery folder can be made: a file stands in the way of each.
    const QStringList places{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("cache")),
                             dir.filePath(QStringLiteral("run/Korvanlet-recovery"))};
    // The run folder is created owner-only.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString &place : places)
        ASSERT_TRUE(TestSupport::writeAll(place, "not a folder"));
    for (int i = 0; i < 10; ++i)
        mdlMain::tmrCheckApp_Timer();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(db.list.Modified);
    // No message box is shown while the program stays with the records.
    EXPECT_TRUE(desktop.boxes->shown.isEmpty()) << "nobody is there to answer";

    for (const QString &place : places)
        ASSERT_TRUE(QFile::remove(place));
    // Clearing the watchdog state restarts the count, so exactly three more misses trigger the
    // handover.
    timers.watchdog = {};
    for (int i = 0; i < 3; ++i)
        mdlMain::tmrCheckApp_Timer();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], QStringLiteral("terminate 0"));
    // The recovery file is written under data/Korvanlet/recovery, and its name begins with the
    // database file's base name.
    const QStringList recovered = QDir(dir.filePath(QStringLiteral("data/Korvanlet/recovery"))).entryList(QDir::Files);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered.first().startsWith(QStringLiteral("notes-")) && recovered.first().endsWith(QStringLiteral(".kvl")));
}

} // namespace

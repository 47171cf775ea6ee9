#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_timers.h"
#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/OpenDatabaseFile.h"
#include "common/TestSupport.h"
#include "database/DatabaseState.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/TerminationSignal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>

#include <unistd.h>

namespace {

const QString Password = QStringLiteral("Tr0ub4dor&3 staple");
const QString Added = QStringLiteral("Added while the disk was full");

QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45306.25);
}

// Runs road in a child process whose files may not grow past limit bytes, with the program's own
// handling of the file-size signal; returns the child's exit code.
int underFileSizeLimit(rlim_t limit, const std::function<int()> &road)
{
    return TestSupport::runUnderFileSizeLimit(static_cast<qint64>(limit), [&road] {
        IgnoreFileSizeSignal();
        return road();
    });
}

// The checks of a child: each failed one is named on stderr; the exit code counts them.
class ChildChecks {
public:
    void check(bool ok, const char *what)
    {
        ++m_reached;
        if (!ok) {
            ++m_failed;
            std::fprintf(stderr, "child check failed: %s\n", what);
        }
    }
    [[nodiscard]] int code(int expectedChecks) const
    {
        return m_reached == expectedChecks ? std::min(m_failed, 50) : 60;
    }

private:
    int m_reached = 0;
    int m_failed = 0;
};

// An unlocked database with a record added that could not be written. Its file is much longer
// than its contents (a long record was shortened since), so that under a file-size limit between
// the two a save of the file fails while the same image written anew fits.
class LeavingTest : public ::testing::Test {
protected:
    static constexpr rlim_t Limit = 24 * 1024;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The session's runtime folder, private as the system makes it.
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        TestSupport::MakeRepeatable(db);
        main.clock = [] { return 10.0; };
        mdlLocalize::LoadLanguage(0);
        startup.terminate = [this](int code) { log << QStringLiteral("terminate %1").arg(code); };
        startup.sendCommand = [this](const QString &command, const QString &) { log << QStringLiteral("send ") + command; };
        startup.startDetached = [this](const QString &, const QStringList &arguments) {
            log << QStringLiteral("start ") + arguments.join(u' ');
            return true;
        };
        mdlMain::Lifecycle().pause = nullptr;
        mdlMain::Lifecycle().slideEnabled = nullptr;
        mdlINI::SetOption(Setting::LockRestart, 0);
        mdlINI::SetOption(Setting::HideWhenLock, 0);

        db.list.Records = {record(QString(64 * 1024, u'x')), record(QStringLiteral("Mail"))};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path, path());
        db.ResetDatabaseState();
        db.list.Records = {record(QStringLiteral("Other"))};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(QStringLiteral("other.dat")), Password, false, true).path,
                  path(QStringLiteral("other.dat")));
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(main.Mode, WindowMode::Main);
        db.list.Records[0] = record(QStringLiteral("Short now"));
        db.list.Records.append(record(Added));
        db.list.Modified = true;
        before = TestSupport::readAll(path());
        ASSERT_GT(before.size(), qsizetype(Limit));
    }

    QString path(const QString &name = QStringLiteral("notes.dat")) const { return dir.filePath(name); }
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("data/Korvanlet/recovery")); }
    QStringList recoveryFiles() const { return QDir(recoveryFolder()).entryList(QDir::Files); }

    // In a child: the database is the same, unlocked, with its unsaved record, in "Main".
    void checkKept(ChildChecks &checks) const
    {
        checks.check(db.DatabasePath == path(), "the same database is open");
        checks.check(db.MasterPassword == Password, "it is still unlocked");
        checks.check(db.list.Records.contains(record(Added)), "the added record is kept");
        checks.check(db.list.Modified, "it is still marked changed");
        checks.check(main.Mode == WindowMode::Main, "the mode is kept");
    }
    // In a child: one box named the failure and asked, with No as its default.
    void checkAsked(ChildChecks &checks) const
    {
        checks.check(boxes.shown.size() == 1, "one box");
        const QString text = boxes.shown.value(0).text;
        checks.check(text.contains(QStringLiteral("No space")) || text.contains(QStringLiteral("too large")),
                     "the box names the failure");
        checks.check(text.contains(mdlLocalize::Translate(Msg::LoseUnsavedChanges)), "the box asks");
        checks.check((boxes.shown.value(0).style & MessageBoxStyle::DefaultButton2) != 0, "No is the default");
    }
    // After a child: the recovery file holds the database with the added record.
    void expectRecovered()
    {
        const QStringList files = recoveryFiles();
        ASSERT_EQ(files.size(), 1);
        const QString recovery = recoveryFolder() + u'/' + files.first();
        EXPECT_TRUE(files.first().startsWith(QStringLiteral("notes-")) && files.first().endsWith(QStringLiteral(".dat")))
            << files.first().toStdString();
        // Owner only: 0600 and 0700 (the user's, group's and others' bits).
        EXPECT_EQ(QFileInfo(recovery).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        EXPECT_EQ(QFileInfo(recoveryFolder()).permissions() & 0x0777,
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        AppContextGuard fresh;
        TestSupport::MakeRepeatable(fresh->database);
        ASSERT_EQ(TestSupport::OpenDatabaseFile(recovery, Password).result, Database::OpenResult::Opened);
        EXPECT_TRUE(fresh->database.list.Records.contains(record(Added)));
        EXPECT_TRUE(fresh->database.list.Records.contains(record(QStringLiteral("Short now"))));
    }

    TestSupport::PrivateUserFolders dir;
    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    AppContextGuard ctx;
    MainState &main = ctx->main;
    StartupState &startup = ctx->startup;
    DatabaseState &db = ctx->database;
    TimerState &timers = ctx->timers;
    TestSupport::NullMainView view;
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    QStringList log;
    QByteArray before;
};

// Exit, the open of another database (from the open dialog, the recent list, a drop or a second
// start) and a lock by the user, when the save fails on a full disk: the user is asked, and No
// keeps the database unlocked with its records and the program running.
TEST_F(LeavingTest, AFailedSaveAsksBeforeTheDatabaseGoesAndNoKeepsIt)
{
    struct Road {
        const char *name;
        std::function<void()> run;
    };
    const QString other = path(QStringLiteral("other.dat"));
    const Road roads[] = {
        {"exit", [] { mdlMain::ExitProgram(false, false, false); }},
        {"open another database", [other] { mdlMain::OpenOtherDatabase(other); }},
        {"a relayed or dropped path", [other] { mdlMain::OpenDatabase(other, QString(), false); }},
        {"lock", [] { mdlMain::LockDatabase(true, true); }},
    };
    int reached = 0;
    for (const Road &road : roads) {
        const int code = underFileSizeLimit(Limit, [&] {
            boxes.answers = {MessageBoxAnswer::No};
            road.run();
            ChildChecks checks;
            checkKept(checks);
            checkAsked(checks);
            checks.check(log.isEmpty(), "the program goes on");
            return checks.code(10);
        });
        EXPECT_EQ(code, 0) << road.name;
        EXPECT_EQ(TestSupport::readAll(path()), before) << road.name;
        EXPECT_TRUE(recoveryFiles().isEmpty()) << road.name;
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

// Exit with a changed database writes the file before the program ends.
TEST_F(LeavingTest, ExitWritesAModifiedDatabase)
{
    mdlMain::ExitProgram(false, false, false);
    EXPECT_EQ(log, (QStringList{QStringLiteral("send Close"), QStringLiteral("terminate 0")}));
    EXPECT_FALSE(db.list.Modified);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(recoveryFiles().isEmpty());
    AppContextGuard fresh;
    TestSupport::MakeRepeatable(fresh->database);
    ASSERT_EQ(TestSupport::OpenDatabaseFile(path(), Password).result, Database::OpenResult::Opened);
    EXPECT_TRUE(fresh->database.list.Records.contains(record(Added)));
}

// Yes lets the road go on: the program ends, or the other database opens locked.
TEST_F(LeavingTest, YesLosesTheChangesAndGoesOn)
{
    const int exitCode = underFileSizeLimit(Limit, [&] {
        boxes.answers = {MessageBoxAnswer::Yes};
        mdlMain::ExitProgram(false, false, false);
        ChildChecks checks;
        checks.check(log.endsWith(QStringLiteral("terminate 0")), "the program ends");
        checks.check(boxes.shown.size() == 1, "one box");
        return checks.code(2);
    });
    EXPECT_EQ(exitCode, 0);
    const QString other = path(QStringLiteral("other.dat"));
    const int openCode = underFileSizeLimit(Limit, [&] {
        boxes.answers = {MessageBoxAnswer::Yes};
        mdlMain::OpenOtherDatabase(other);
        ChildChecks checks;
        checks.check(db.DatabasePath == other, "the other database is open");
        checks.check(main.Mode == WindowMode::Lock, "locked");
        checks.check(!db.list.Records.contains(record(Added)), "the records went");
        return checks.code(3);
    });
    EXPECT_EQ(openCode, 0);
    EXPECT_EQ(TestSupport::readAll(path()), before);
}

// The end of the session on a full disk asks nothing, ends the program and keeps the changes in
// a recovery file, which the next unlocks name.
TEST_F(LeavingTest, SessionEndKeepsTheChangesInARecoveryFile)
{
    const int code = underFileSizeLimit(Limit, [&] {
        static_cast<void>(mdlMain::EndSession({}));
        ChildChecks checks;
        checks.check(boxes.shown.isEmpty(), "nothing is asked");
        checks.check(log.endsWith(QStringLiteral("terminate 0")), "the program ends");
        return checks.code(2);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TestSupport::readAll(path()), before);
    expectRecovered();

    // The next unlock names the recovery file, and so does every unlock until the user has dealt
    // with it.
    const QString recovery = recoveryFolder() + u'/' + recoveryFiles().value(0);
    db.ResetDatabaseState();
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_EQ(main.Mode, WindowMode::Main);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.startsWith(mdlLocalize::Translate(Msg::ChangesKeptInRecoveryFile)));
    EXPECT_TRUE(boxes.shown.first().text.contains(recovery));
    mdlMain::LockDatabase(true, true);
    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_EQ(boxes.shown.size(), 2);
}

// The display going away while the question of a failed save is open ends the process from below
// the program: the user has not agreed to lose anything yet, so the changes go to a recovery file
// first, on the exit's road as on the lock's (also where a lock restarts the program).
TEST_F(LeavingTest, TheDisplayLostUnderTheQuestionKeepsTheChangesInARecoveryFile)
{
    struct Road {
        const char *name;
        bool lockRestarts;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"exit", false, [] { mdlMain::ExitProgram(false, false, false); }},
        {"lock", false, [] { mdlMain::LockDatabase(true, true); }},
        {"lock that restarts", true, [] { mdlMain::LockDatabase(true, true); }},
    };
    int reached = 0;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        mdlINI::SetOption(Setting::LockRestart, road.lockRestarts ? 1 : 0);
        const int code = underFileSizeLimit(Limit, [&] {
            int asked = 0;
            // The process ends inside the question: what the display's loss runs is all it does.
            boxes.whileShown = [&] {
                ++asked;
                mdlMain::KeepUnsavedAtProcessEnd();
                std::fflush(nullptr);
                ::_exit(asked == 1 ? 0 : 70);
            };
            road.run();
            return 71;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(TestSupport::readAll(path()), before);
        expectRecovered();
        for (const QString &file : recoveryFiles())
            ASSERT_TRUE(QFile::remove(recoveryFolder() + u'/' + file));
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// The idle lock after a failed save: nothing is asked, the changes go to a recovery file and the
// database locks; the unlock names the file.
TEST_F(LeavingTest, IdleLockAfterAFailedSaveKeepsTheChangesInARecoveryFile)
{
    // The save failed before the idle time began; now the file's place is taken.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkdir(path()));
    mdlINI::SetOption(Setting::LockNoActivity, 1);
    mdlINI::SetOption(Setting::LockAfterTime, 0);
    double now = 1000;
    timers.bootClock = [&now] { return now; };
    mdlMain::tmrAct_Timer();
    now += 61;
    mdlMain::tmrAct_Timer();
    EXPECT_EQ(main.Mode, WindowMode::Lock);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    expectRecovered();

    const QString recovery = recoveryFolder() + u'/' + recoveryFiles().value(0);
    ASSERT_TRUE(QDir().rmdir(path()));
    ASSERT_TRUE(TestSupport::writeAll(path(), before));
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_EQ(main.Mode, WindowMode::Main);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(recovery));
}

// When not even the recovery file can be written, the idle lock keeps the database open rather
// than drop the changes.
TEST_F(LeavingTest, IdleLockKeepsTheDatabaseWhenNothingCanBeWritten)
{
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkdir(path()));
    // Where each recovery folder would be made, a file is in the way.
    for (const char *place : {"data", "cache", "run/Korvanlet-recovery"})
        ASSERT_TRUE(TestSupport::writeAll(dir.filePath(QLatin1String(place)), "not a folder"));
    mdlMain::LockDatabase(true, true, false);
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, Password);
    EXPECT_TRUE(db.list.Records.contains(record(Added)));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace

namespace {

// The cryptography shows nothing itself: the message of a failure of the cipher library that a
// save or a settings write brings back is shown by application control, before the save's own.
TEST(CipherFailure, IsShownByApplicationControlBeforeTheOutcomeOfTheSave)
{
    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    Database::SaveOutcome outcome;
    outcome.result = Database::SaveResult::Failed;
    outcome.text = QStringLiteral("The database could not be encrypted.");
    outcome.cipherError = QStringLiteral("CryptoAPI Error: 4");
    mdlMain::ShowSaveOutcome(outcome);
    mdlMain::ReportSettingsWrite(false, QString(), QStringLiteral("CryptoAPI Error: 5"));
    // A save that went on without its reminder block still tells of the failure.
    Database::SaveOutcome saved;
    saved.result = Database::SaveResult::Saved;
    saved.cipherError = QStringLiteral("CryptoAPI Error: 6");
    mdlMain::ShowSaveOutcome(saved);

    QStringList shown;
    for (const auto &box : desktop.boxes->shown)
        shown.append(box.text);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("CryptoAPI Error: 4"), QStringLiteral("The database could not be encrypted."),
                                  QStringLiteral("CryptoAPI Error: 5"), QStringLiteral("CryptoAPI Error: 6")}));
}

} // namespace

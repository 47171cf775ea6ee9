/*
 * Tests the lifecycle helpers of the main module: the quick PIN taken from the master password's
 * digest, the shuffled PIN pad, the choice of lock road, random file names, the recent menu, state
 * reset, locking and closing panels. Free functions and table-driven tests check pure choices.
 * LifecycleTest gives each test its own AppContextGuard, stubs out sleeping, the volume roots and
 * the clock, and installs a scripted random source. It also resets the Lifecycle() hooks, so tests
 * can plug in counters where the program would restart, slide or pause. TearDown removes the
 * random source again, so the fixture's member is never left installed after the fixture is gone.
 */
#include "app/AppContext.h"
#include "app/frmCmd.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "database/DatabaseState.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "platform/RandomSource.h"

#include <QTemporaryDir>

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace {

// A master password and the quick PIN GetQuickPin must return for it; the empty password gives 0,
// meaning no PIN.
struct PinCase {
    const char *password;
    int pin;
};

// GetQuickPin reads the master password from the current context, so each case only sets
// db.MasterPassword before asking.
TEST(QuickPin, DerivedFromTheDigestsDigitsOneToNine)
{
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    for (const PinCase &c : {PinCase{"password", 5435}, PinCase{"Password", 6476}, PinCase{"a", 1759},
                             PinCase{"12345678", 2555}, PinCase{"", 0}}) {
        db.MasterPassword = QString::fromLatin1(c.password);
        EXPECT_EQ(mdlMain::GetQuickPin(), c.pin) << c.password;
    }
}

// Only the digits 1 to 9 of the digest count, in order, up to four of them, and missing places are
// filled with 1. Worked: "0a93" keeps 9 and 3 and pads to 9311; "abcdef" has none and gives 1111;
// "98765432" stops after 9876.
TEST(QuickPin, ZerosAndLettersSkippedShortDigestsPaddedWithOne)
{
    EXPECT_EQ(mdlMain::QuickPinFromDigest(u"0a93"), 9311);
    EXPECT_EQ(mdlMain::QuickPinFromDigest(u"ab0c9d0e3ffff"), 9311);
    EXPECT_EQ(mdlMain::QuickPinFromDigest(u"abcdef"), 1111);
    EXPECT_EQ(mdlMain::QuickPinFromDigest(u"98765432"), 9876);
}

// Makes ShuffledPinCaptions repeatable for a seed by feeding it 200 draws from a linear
// congruential step, which wraps modulo 2^32 in unsigned arithmetic. For seed 1 the first draw is
// 1 * 1664525 + 1013904223 = 1015568748.
std::array<QString, 9> shuffledWith(quint32 seed)
{
    QList<quint32> draws;
    quint32 x = seed;
    for (int i = 0; i < 200; ++i) {
        x = x * 1664525u + 1013904223u;
        draws.append(x);
    }
    ScriptedRandomSource random(draws);
    return mdlMain::ShuffledPinCaptions(random);
}

// Sorting must give exactly "1" to "9", which proves each digit appears once. The EXPECT_NE proves
// that a different seed changes the order.
TEST(PinPad, ShuffleGivesEachDigitOnceAndSeedsDiffer)
{
    const std::array<QString, 9> a = shuffledWith(1);
    const std::array<QString, 9> b = shuffledWith(77);
    for (const auto &captions : {a, b}) {
        std::array<QString, 9> sorted = captions;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(sorted.at(std::size_t(i)), QString::number(i + 1));
    }
    EXPECT_NE(a, b);
}

// The inputs of ChooseLockRoad in its argument order, and the road it must choose for them.
struct RoadCase {
    WindowMode mode;
    bool hide;
    bool allowRestart;
    bool lockRestart;
    bool slide;
    bool visible;
    LockRoad road;
};

TEST(LockRoads, EveryRoad)
{
    // For example, Main mode without the lock-restart setting reopens, while a Lock mode that is
    // not hidden only refocuses. A Lock mode with restart allowed restarts even without the
    // setting.
    const RoadCase cases[] = {
        {WindowMode::Main, true, true, false, false, true, LockRoad::Reopen},
        {WindowMode::Main, true, true, true, false, true, LockRoad::Restart},
        {WindowMode::Main, true, false, true, false, true, LockRoad::Reopen},
        {WindowMode::Main, true, true, true, true, true, LockRoad::SlideRestart},
        // Hidden by "LockWhenHide": a hidden window never slides, so the restart happens now.
        {WindowMode::Main, false, true, true, true, false, LockRoad::Restart},
        {WindowMode::Edit, true, true, false, true, true, LockRoad::Reopen},
        {WindowMode::Lock, false, true, true, true, true, LockRoad::Refocus},
        {WindowMode::Lock, true, true, false, false, true, LockRoad::Restart},
        {WindowMode::Lock, true, false, false, true, true, LockRoad::SlideRestart},
    };
    for (const RoadCase &c : cases) {
        EXPECT_EQ(mdlMain::ChooseLockRoad(c.mode, c.hide, c.allowRestart, c.lockRestart,
                                          c.slide, c.visible),
                  c.road)
            << c.mode << c.hide << c.allowRestart << c.lockRestart << c.slide << c.visible;
    }
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.sleep = [](int) {};
        db.volumeRoots = [] { return QStringList(); };
        main.clock = [] { return 0.0; };
        // The fixture's own random member is constructed before SetUp runs, so its address is
        // valid here; TearDown puts back nullptr before it is destroyed.
        Random::setSource(&random);
        // Clears every hook, so a counter set by one test never runs in the next.
        mdlMain::Lifecycle() = {};
    }
    void TearDown() override
    {
        Random::setSource(nullptr);
    }

    QTemporaryDir dir;
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &main = ctx->main;
    SettingsStore &settings = ctx->settings;
    // Draws 0, 1, 2, ...: each digit of the pad comes at once; two items alternate.
    ScriptedRandomSource random{[] {
        QList<quint32> draws;
        for (quint32 i = 0; i < 90; ++i)
            draws.append(i);
        return draws;
    }()};
};

// The folder comes from the LastFolder setting, or from the folder of the path passed in. The
// extension is lower-cased, so "NOTES" becomes ".notes".
TEST_F(LifecycleTest, RandomNameInLastFolderWithLowerCaseExtension)
{
    mdlMain::Lifecycle().nameWords = [] { return QStringList{QStringLiteral("Apple"), QStringLiteral("Maple")}; };
    mdlMain::Lifecycle().nameExtensions = [] { return QStringList{QStringLiteral("DAT"), QStringLiteral("NOTES")}; };
    settings.settings().set(QStringLiteral("LastFolder"), dir.path());
    // The first draw takes the first word, the second the last extension; so do the next two.
    EXPECT_EQ(mdlMain::MakeRandomFileName(QString()), dir.path() + QStringLiteral("/Apple.notes"));
    // A shown path gives its folder.
    EXPECT_EQ(mdlMain::MakeRandomFileName(dir.filePath(QStringLiteral("x.dat"))),
              dir.path() + QStringLiteral("/Apple.notes"));
}

// No LastFolder is set here, so the name lands in the documents folder, and "KDB" comes out as
// ".kdb".
TEST_F(LifecycleTest, RandomNameDefaultsToTheDocumentsFolder)
{
    mdlMain::Lifecycle().nameWords = [] { return QStringList{QStringLiteral("Birch")}; };
    mdlMain::Lifecycle().nameExtensions = [] { return QStringList{QStringLiteral("KDB")}; };
    // In full, not in the short "Documents/..." form.
    EXPECT_EQ(mdlMain::MakeRandomFileName(QString()), api::GetDocumentsFolder() + QStringLiteral("/Birch.kdb"));
}

// The caption is the path shortened by CompactPath, while the path stays in full. Passing true as
// the second argument hides the whole list, even when it has entries.
TEST_F(LifecycleTest, RecentMenuEntriesByTheSetting)
{
    EXPECT_TRUE(mdlMain::RecentMenuEntries({}, false).isEmpty());
    const QStringList one{QStringLiteral("/data/a.dat")};
    ASSERT_EQ(mdlMain::RecentMenuEntries(one, false).size(), 1);
    EXPECT_EQ(mdlMain::RecentMenuEntries(one, false).at(0).path, QStringLiteral("/data/a.dat"));
    QStringList five;
    for (int i = 0; i < 5; ++i)
        five.append(QStringLiteral("/data/deep/folder/sub/%1.dat").arg(i));
    const QList<RecentMenuEntry> entries = mdlMain::RecentMenuEntries(five, false);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.at(4).path, five.at(4));
    EXPECT_EQ(entries.at(4).caption, api::CompactPath(five.at(4), true));
    EXPECT_TRUE(mdlMain::RecentMenuEntries(five, true).isEmpty());
}

// Reset clears the unlocked state (password, records, changed flag), but the path and all three
// quick PIN parts survive it.
TEST_F(LifecycleTest, ResetKeepsThePathAndTheQuickPin)
{
    db.DatabasePath = QStringLiteral("/data/a.dat");
    db.MasterPassword = QStringLiteral("secret");
    db.QuickPin = 1234;
    db.QuickPinPassword = QStringLiteral("secret");
    db.list.Records = {QStringLiteral("x")};
    db.list.Modified = true;
    mdlMain::ResetDatabaseState();
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    EXPECT_TRUE(db.list.Records.isEmpty());
    EXPECT_FALSE(db.list.Modified);
    EXPECT_EQ(db.DatabasePath, QStringLiteral("/data/a.dat"));
    EXPECT_EQ(db.QuickPin, 1234);
    EXPECT_EQ(db.QuickPinPassword, QStringLiteral("secret"));
}

// With lockrestart on, the lock goes the restart road. With disallowquickpin on, the lock also
// drops the PIN and its password.
TEST_F(LifecycleTest, RestartRoadsAndTheQuickPinWhenDisallowed)
{
    int restarts = 0;
    int slides = 0;
    bool slideOn = true;
    mdlMain::Lifecycle().restartLocked = [&] { ++restarts; };
    mdlMain::Lifecycle().slideEnabled = [&] { return slideOn; };
    mdlMain::Lifecycle().slideOutAndRestart = [&](bool) { ++slides; };
    settings.settings().set(QStringLiteral("lockrestart"), true);
    settings.settings().set(QStringLiteral("disallowquickpin"), true);
    main.Mode = WindowMode::Main;
    db.MasterPassword = QStringLiteral("secret");
    db.QuickPin = 1234;
    db.QuickPinPassword = QStringLiteral("secret");

    // No window registered counts as hidden: the restart happens at once, never through the slide.
    mdlMain::LockDatabase(false, true);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(slides, 0);
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());

    // Turning the slide off must not stop the restart: the second lock counts a second restart.
    slideOn = false;
    mdlMain::LockDatabase(true, true);
    EXPECT_EQ(restarts, 2);
}

// The database file does not exist, so the lock can only reopen. The pause hook sums its waits,
// and the road must wait 500 ms in total.
TEST_F(LifecycleTest, ReopenRoadLocksAndWaits)
{
    int paused = 0;
    mdlMain::Lifecycle().pause = [&](int ms) { paused += ms; };
    main.Mode = WindowMode::Main;
    db.DatabasePath = dir.filePath(QStringLiteral("missing.dat"));
    db.MasterPassword = QStringLiteral("secret");
    mdlMain::LockDatabase(true, true);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    EXPECT_EQ(paused, 500);
}

// The change panel opens only when a master password is held; while locked, the mode stays Lock.
TEST_F(LifecycleTest, ChangePasswordOnlyWhenUnlocked)
{
    main.Mode = WindowMode::Lock;
    mdlMain::ShowChangePassword();
    EXPECT_EQ(main.Mode, WindowMode::Lock);
    db.MasterPassword = QStringLiteral("secret");
    mdlMain::ShowChangePassword();
    EXPECT_EQ(main.Mode, WindowMode::Change);
}

// From Main the start page needs the first argument, which forces it. From Lock it opens either
// way.
TEST_F(LifecycleTest, StartPageInMainOnlyWhenForced)
{
    main.Mode = WindowMode::Main;
    mdlMain::ShowStartPage(false, false);
    EXPECT_EQ(main.Mode, WindowMode::Main);
    mdlMain::ShowStartPage(true, false);
    EXPECT_EQ(main.Mode, WindowMode::Start);
    main.Mode = WindowMode::Lock;
    mdlMain::ShowStartPage(false, false);
    EXPECT_EQ(main.Mode, WindowMode::Start);
}

// Opening another database drops the whole quick PIN (number, password and path) and leaves the
// deleted-records view.
TEST_F(LifecycleTest, AnotherDatabaseDropsTheQuickPinAndTheDeletedList)
{
    db.QuickPin = 1234;
    db.QuickPinPassword = QStringLiteral("secret");
    db.QuickPinPath = QStringLiteral("/data/a.dat");
    mdlMain::RecordsViewState().sort.ShowingDeleted = true;
    mdlMain::OpenOtherDatabase(dir.filePath(QStringLiteral("b.dat")));
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());
    EXPECT_TRUE(db.QuickPinPath.isEmpty());
    EXPECT_FALSE(RecordsView::instance().sort.ShowingDeleted);
}

// Every road that forgets the quick PIN forgets its password and its database with it, and a kept
// PIN follows the setting that disallows it.
TEST_F(LifecycleTest, KeepingAndForgettingTheQuickPinTakeAllThreeParts)
{
    db.MasterPassword = QStringLiteral("secret");
    const QString path = QStringLiteral("/data/a.dat");
    // Sets up a kept PIN with all three parts. The setting is cleared first, so a road earlier in
    // the loop that set it cannot block this.
    const auto keep = [&] {
        settings.settings().set(QStringLiteral("DisallowQuickPin"), 0);
        mdlMain::KeepQuickPin(db.MasterPassword, path);
        ASSERT_EQ(db.QuickPin, mdlMain::GetQuickPin());
        ASSERT_EQ(db.QuickPinPassword, QStringLiteral("secret"));
        ASSERT_EQ(db.QuickPinPath, path);
    };
    ProgramCommands commands;
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"forget", [] { mdlMain::ForgetQuickPin(); }},
        {"command of another copy", [&] { commands.ClearQuickPin(); }},
        {"kept while disallowed", [&] {
             settings.settings().set(QStringLiteral("DisallowQuickPin"), 1);
             mdlMain::KeepQuickPin(db.MasterPassword, path);
         }},
    };
    int reached = 0;
    // Each road starts from a freshly kept PIN, so every road is checked on its own and must clear
    // all three parts.
    for (const auto &[name, road] : roads) {
        SCOPED_TRACE(name);
        keep();
        road();
        EXPECT_EQ(db.QuickPin, 0);
        EXPECT_TRUE(db.QuickPinPassword.isEmpty());
        EXPECT_TRUE(db.QuickPinPath.isEmpty());
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// A panel being closed, whether a password is held, whether a database path is known, and the mode
// that must follow.
struct PanelCase {
    WindowMode panel;
    bool unlocked;
    bool hasPath;
    WindowMode after;
};

// Closing a panel without its work: the records while unlocked, else the lock panel, and the start
// page after the create panel and the start page when no database is known.
TEST(PanelClose, ModeAfterThePanel)
{
    // The Change panel never returns to Start: with no path and no password it still gives Lock.
    const PanelCase cases[] = {
        {WindowMode::New, true, true, WindowMode::Main},     {WindowMode::New, false, true, WindowMode::Lock},
        {WindowMode::New, false, false, WindowMode::Start},  {WindowMode::Start, true, true, WindowMode::Main},
        {WindowMode::Start, false, true, WindowMode::Lock},  {WindowMode::Start, false, false, WindowMode::Start},
        {WindowMode::Change, true, true, WindowMode::Main},  {WindowMode::Change, false, true, WindowMode::Lock},
        {WindowMode::Change, false, false, WindowMode::Lock},
    };
    for (const PanelCase &c : cases)
        EXPECT_EQ(mdlMain::ModeAfterPanel(c.panel, c.unlocked, c.hasPath), c.after)
            << int(c.panel) << ' ' << c.unlocked << ' ' << c.hasPath;
}

// ClosePanel feeds ModeAfterPanel from the context: a non-empty MasterPassword counts as unlocked,
// and a non-empty DatabasePath counts as a known path. Each step here sets one more of these
// before closing again.
TEST_F(LifecycleTest, ClosingAPanelSwitchesToTheModeAfterIt)
{
    main.Mode = WindowMode::New;
    mdlMain::ClosePanel(WindowMode::New);
    EXPECT_EQ(main.Mode, WindowMode::Start);
    db.DatabasePath = QStringLiteral("/data/a.dat");
    main.Mode = WindowMode::New;
    mdlMain::ClosePanel(WindowMode::New);
    EXPECT_EQ(main.Mode, WindowMode::Lock);
    db.MasterPassword = QStringLiteral("secret");
    main.Mode = WindowMode::Change;
    mdlMain::ClosePanel(WindowMode::Change);
    EXPECT_EQ(main.Mode, WindowMode::Main);
}

} // namespace

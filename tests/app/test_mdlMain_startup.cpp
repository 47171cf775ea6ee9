/*
 * Tests start-up and exit. It covers command-line parsing, the choice of database to open and of
 * how to show the window, the registering of setting defaults, reading resource files, and full
 * runs of Main and ExitProgram. Full runs use private XDG folders, with fakes in place of the
 * forms and the process services. FakeForms and LoggingWindow append each request to one shared
 * log, and StartupState's arguments, startDetached, sendCommand and terminate become lambdas that
 * log instead of acting. Comparing that log with the expected steps fixes the order start-up and
 * exit must keep.
 */
#include "app/mdlMain_startup.h"

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlTemplates.h"

#include "database/DatabaseState.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/OpenDatabaseFile.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using mdlMain::DecideOpen;
using mdlMain::DecideShow;
using mdlMain::ParseCommandLine;

// Builds a CommandLine from its four flags and path, leaving everything else at its default.
CommandLine Line(bool lock, bool hdn, bool hTrailing, bool test, const QString &path = {})
{
    CommandLine line;
    line.lock = lock;
    line.hdn = hdn;
    line.hTrailing = hTrailing;
    line.test = test;
    line.path = path;
    return line;
}

TEST(ParseCommandLine, TokensTable)
{
    // Relative paths are expected made absolute against the current folder, as the a.db and "My
    // Notes" cases show.
    const QString cwd = QDir::currentPath();
    struct Case {
        QStringList arguments;
        CommandLine expected;
    };
    // An empty argument is skipped rather than taken as the path, and "/hdn" followed by a
    // trailing "/h" sets both flags.
    const Case cases[] = {
        {{}, {}},
        {{"/lock"}, Line(true, false, false, false)},
        {{"/lock", "/hdn"}, Line(true, true, false, false)},
        {{"/t"}, Line(false, false, false, true)},
        {{"/h"}, Line(false, false, true, false)},
        {{"/hdn", "/h"}, Line(false, true, true, false)},
        // A path that begins like a switch is a path, not test mode or "/lock".
        {{"/tmp/x"}, Line(false, false, false, false, "/tmp/x")},
        {{"/home/u/lockbox/x.db"}, Line(false, false, false, false, "/home/u/lockbox/x.db")},
        {{"/home/u/x.db", "/t"}, Line(false, false, false, true, "/home/u/x.db")},
        // "/h" counts only as the last token; before that it is the first other token.
        {{"/h", "/lock"}, Line(true, false, false, false, "/h")},
        // Switches compare with case; the first other token is the path, later ones are ignored.
        {{"/LOCK", "/b.db"}, Line(false, false, false, false, "/LOCK")},
        {{"a.db", "b.db"}, Line(false, false, false, false, cwd + "/a.db")},
        {{"", "/lock"}, Line(true, false, false, false)},
        {{"My Notes/x.db"}, Line(false, false, false, false, cwd + "/My Notes/x.db")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseCommandLine(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(GreyLevels, BlendOfBackgroundAndTextRoundedHalfToEven)
{
    // For background 255 and text 0 the levels are 0.4 × 255 = 102 and 0.6 × 255 = 153; swapping
    // the inputs swaps the results.
    EXPECT_EQ(mdlMain::GreyLevels(255, 0), std::make_pair(102, 153));
    EXPECT_EQ(mdlMain::GreyLevels(0, 255), std::make_pair(153, 102));
    // The grey levels are rounded first: 126.5 to 126 (half to even), giving 50; 127 would give 51.
    EXPECT_EQ(mdlMain::GreyLevels(126.5, 0).first, 50);
    // 127.5 rounds half to even to 128, and 0.4 × 128 = 51.2 gives 51.
    EXPECT_EQ(mdlMain::GreyLevels(127.5, 0).first, 51);
}

TEST(SplitUnique, DropsEmptyPiecesAndRepeatsWithoutRegardToCase)
{
    // Empty pieces between separators vanish, and "net" after "Net" is a repeat without regard to
    // case, so the first spelling stays.
    EXPECT_EQ(mdlMain::SplitUnique(QStringLiteral("com.Net..net.org."), QLatin1Char('.')),
              (QStringList{"com", "Net", "org"}));
    EXPECT_EQ(mdlMain::SplitUnique(QStringLiteral("/a/x.db\t/b/y.db\t/A/X.DB"), QLatin1Char('\t')),
              (QStringList{"/a/x.db", "/b/y.db"}));
    // An empty input gives an empty list rather than one empty piece.
    EXPECT_TRUE(mdlMain::SplitUnique(QString(), QLatin1Char('\t')).isEmpty());
}

TEST(DecideOpen, CommandLinePathThenStartPageThenLockThenKeptPassword)
{
    using Kind = OpenDecision::Kind;
    const CommandLine none;
    const CommandLine withPath = Line(false, false, false, false, "/d/cl.db");
    const CommandLine lock = Line(true, false, false, false);
    // A command-line path opens locked whether or not a last database is known. With no path and
    // no last database the start page shows, even with /lock. /lock alone opens the last database
    // locked, and otherwise the last database opens with the kept password, which may be empty.
    EXPECT_EQ(DecideOpen(withPath, "/d/last.db", "pw"), (OpenDecision{Kind::OpenLocked, "/d/cl.db", {}}));
    EXPECT_EQ(DecideOpen(withPath, "", "pw"), (OpenDecision{Kind::OpenLocked, "/d/cl.db", {}}));
    EXPECT_EQ(DecideOpen(none, "", "pw"), (OpenDecision{Kind::StartPage, {}, {}}));
    EXPECT_EQ(DecideOpen(lock, "", "pw"), (OpenDecision{Kind::StartPage, {}, {}}));
    EXPECT_EQ(DecideOpen(lock, "/d/last.db", "pw"), (OpenDecision{Kind::OpenLocked, "/d/last.db", {}}));
    EXPECT_EQ(DecideOpen(none, "/d/last.db", "pw"), (OpenDecision{Kind::OpenWithPassword, "/d/last.db", "pw"}));
    EXPECT_EQ(DecideOpen(none, "/d/last.db", ""), (OpenDecision{Kind::OpenWithPassword, "/d/last.db", ""}));
}

// A re-run of start-up (settings OK) keeps the database open at that moment, with the kept
// password: the command line's path and "/lock" were for the start of the program.
TEST(DecideOpen, ReRunKeepsTheOpenDatabase)
{
    using Kind = OpenDecision::Kind;
    const CommandLine withPath = Line(false, false, false, false, "/d/cl.db");
    const CommandLine lock = Line(true, false, false, false);
    // With the re-run flag, the command line makes no difference in these cases. The database open
    // at that moment wins over the last one, the last one is used when none is open, and the start
    // page shows when neither exists.
    for (const CommandLine &line : {CommandLine{}, withPath, lock}) {
        EXPECT_EQ(DecideOpen(line, "/d/last.db", "pw", true, "/d/open.db"),
                  (OpenDecision{Kind::OpenWithPassword, "/d/open.db", "pw"}));
        EXPECT_EQ(DecideOpen(line, "/d/last.db", "", true, QString()),
                  (OpenDecision{Kind::OpenWithPassword, "/d/last.db", ""}));
        EXPECT_EQ(DecideOpen(line, "", "", true, QString()), (OpenDecision{Kind::StartPage, {}, {}}));
    }
}

TEST(DecideShow, SwitchesScreenEdgeAndTray)
{
    struct Case {
        CommandLine line;
        bool atEdge;
        bool tray;
        ShowDecision expected;
    };
    // Without switches the window slides up whatever the edge or tray. /lock or a trailing /h
    // shows nothing unless the window sits at a screen edge, where /lock shows in place and /h
    // shows then hides. /hdn shows nothing in every row here.
    const Case cases[] = {
        {{}, false, true, ShowDecision::ShowSlidingUp},
        {{}, true, true, ShowDecision::ShowSlidingUp},
        {{}, false, false, ShowDecision::ShowSlidingUp},
        {Line(true, false, false, false), false, true, ShowDecision::Nothing},
        {Line(true, false, false, false), true, true, ShowDecision::ShowInPlace},
        {Line(false, false, true, false), false, true, ShowDecision::Nothing},
        {Line(false, false, true, false), true, true, ShowDecision::ShowThenHide},
        {Line(true, false, true, false), true, true, ShowDecision::ShowThenHide},
        {Line(false, true, false, false), true, true, ShowDecision::Nothing},
        {Line(true, true, false, false), true, true, ShowDecision::Nothing},
        // Without a tray a hidden start would leave no way back: the window starts minimised.
        {Line(true, false, false, false), false, false, ShowDecision::ShowMinimised},
        {Line(false, false, true, false), false, false, ShowDecision::ShowMinimised},
        {Line(false, false, true, false), true, false, ShowDecision::ShowThenHide},
        {Line(false, true, false, false), false, false, ShowDecision::Nothing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideShow(c.line, c.atEdge, c.tray), c.expected)
            << c.line.lock << c.line.hdn << c.line.hTrailing << c.atEdge << c.tray;
}

class DefaultsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        mdlLocalize::LoadLanguage(0);
    }
    // Each test gets a fresh settings store; TearDown reloads language 0 so the language loaded
    // here does not reach later tests.
    AppContextGuard ctx;
    SettingsStore &store = ctx->settings;
};

TEST_F(DefaultsTest, RegisteredInFileOrderWithLanguageLoadedBeforeDefTags)
{
    // Stored values for lang and HOTKEY exist before registering. The expected key order shows
    // they keep their place in front while each default is appended after them.
    mdlINI::Settings().add(QStringLiteral("lang"), QStringLiteral("1"));
    mdlINI::Settings().add(QStringLiteral("HOTKEY"), QStringLiteral("70"));
    int loadedLanguage = -1;
    QStringList keysAtLoad;
    // The callback receives the language to load. The keys present at that moment show that
    // DefTags is registered only after the language has loaded, so its default can come from that
    // language's tags.
    mdlMain::RegisterDefaults([&](int language) {
        loadedLanguage = language;
        keysAtLoad = mdlINI::Settings().keys();
        mdlLocalize::LoadLanguage(language);
    });

    const QStringList expected{
        "lang", "HOTKEY", "database", "Autosave", "fontsize", "Autorun", "HotShift", "HotDbl", "CheckUpdates",
        "UseHotKeys", "Proxy", "ProxyServer", "ProxyPort", "ProxyLogin", "ProxyPassword", "ShowSupertagsIcon",
        "ShowCopySelectionIcon", "ShowCopyLineIcon", "LangH", "Recent", "EventsSoundFile", "EventsSound",
        "skinfile", "skin", "randomskin", "emptyline", "DeleteWithoutPrompt", "lockrestart", "DisallowQuickPin",
        "disallowshortpasswords", "disallowrecent", "locknoactivity", "lockaftertime", "LockWhenHide",
        "HideWhenLock", "DblClick", "DefParams", "AllowCopyStack", "DefTags"};
    EXPECT_EQ(mdlINI::Settings().keys(), expected);
    EXPECT_EQ(loadedLanguage, 1);
    EXPECT_EQ(keysAtLoad.last(), QStringLiteral("AllowCopyStack"));
    // Stored values stay; the language's own tags become the default of "DefTags".
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("HotKey")), QStringLiteral("70"));
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("DefTags")), mdlLocalize::Translate(Msg::DefaultTags));
    // The default tags come from language 1, the stored choice, not from language 0 loaded by the
    // fixture.
    EXPECT_TRUE(mdlINI::Settings().text(QStringLiteral("DefTags")).startsWith(QStringLiteral("Работа")));
    // The default skin file lies in the program folder.
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("skinfile")), api::ProgramFolder() + "/skin/1.jpg");
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("lockaftertime")).toInt(), 4);
}

TEST(ProgramResources, ShipBesideTheProgram)
{
    // ReadResourceLines reads a file from the program folder line by line; its first four weak
    // passwords are fixed.
    const QStringList weak = mdlMain::ReadResourceLines(QStringLiteral("weakpasswords.txt"));
    ASSERT_GE(weak.size(), 4);
    EXPECT_EQ(weak.mid(0, 4), (QStringList{"123", "1234", "12345", "123456"}));
    // Entries are plain words: a wildcard would make an entry match more than itself.
    for (const QString &entry : weak)
        EXPECT_FALSE(entry.contains(QRegularExpression(QStringLiteral("[?*#\\[\\s]")))) << entry.toStdString();
    // Random database names: plain lower-case words and extensions, usable in a file name.
    for (const QString &list : {QStringLiteral("names/words.txt"), QStringLiteral("names/extensions.txt")}) {
        const QStringList lines = mdlMain::ReadResourceLines(list);
        EXPECT_GE(lines.size(), 10) << list.toStdString();
        for (const QString &line : lines)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+$")).match(line).hasMatch()) << line.toStdString();
    }
    for (const char *picture : {"cursors/arrow.png", "cursors/hand.png", "skin/1.jpg", "skin/2.jpg"})
        EXPECT_FALSE(QPixmap(api::ProgramFolder() + "/" + picture).isNull()) << picture;
    // A missing resource gives an empty list rather than an error.
    EXPECT_TRUE(mdlMain::ReadResourceLines(QStringLiteral("no/such/file.txt")).isEmpty());
}

// The loaded main window as start-up reaches it through application control: the tray icon, the
// recent menu, the show and the start page are logged.
class LoggingWindow : public TestSupport::NullMainView, public LifecycleView {
public:
    explicit LoggingWindow(QStringList &log) : m_log(log) {}

    void showTrayIcon(const QString &) override { m_log << "tray on"; }
    void showOnTop() override { m_log << "show"; }
    void bringToFront() override { m_log << "to front"; }
    // Only a mode that shows the start page is logged, so other mode changes stay out of the
    // expected step lists.
    void applyMode(const ModeView &view) override
    {
        if (view.pctStart)
            m_log << "start page";
    }
    void setRecentMenu(const QList<RecentMenuEntry> &, bool) override { m_log << "recent menu"; }
    void setCaption(const QString &) override {}
    void startNewDatabase(const QString &) override {}
    void focusChangePassword() override {}
    void focusPassword() override {}
    void setPinCaptions(const std::array<QString, 9> &) override {}
    // Always reports the window as visible, so steps that need a visible window go ahead.
    [[nodiscard]] bool windowVisible() const override { return true; }

private:
    QStringList &m_log;
};

// Records what start-up and exit ask of the forms, in order. As the program's forms, they are
// installed while they live and install a loaded window within that.
class FakeForms : public ProgramForms {
public:
    // Installs itself as the window side for its whole life before any window exists;
    // LoadMainWindow later adds a second guard with the views and lifecycle.
    explicit FakeForms(QStringList &log) : m_installed(WindowSide{.forms = this}), m_log(log), m_window(log) {}

    // The main form counts as loaded exactly while the inner guard exists.
    bool MainFormLoaded() const override { return m_side.has_value(); }
    void LoadMainWindow() override
    {
        m_log << "load";
        // The nested guard names these forms together with the logging window's views and
        // lifecycle, so start-up reaches the window through it.
        m_side.emplace(WindowSide{.forms = this, .views = MainWindowViews::of(m_window), .lifecycle = &m_window});
    }
    void UnloadAllForms() override
    {
        // Resetting the inner guard makes MainFormLoaded false again before "unload" is logged.
        m_side.reset();
        m_log << "unload";
    }
    void RemoveTrayIcon() override { m_log << "tray off"; }
    void SetLayoutButtonsVisible(bool visible) override { m_log << QStringLiteral("layout buttons %1").arg(visible); }
    void SetFontSize(int points) override { m_log << QStringLiteral("font %1").arg(points); }
    bool WindowAtScreenEdge() const override { return atEdge; }
    void StartHideTimer() override { m_log << "hide timer"; }
    bool TrayAvailable() const override { return tray; }
    void ShowMainWindowMinimised() override { m_log << "show minimised"; }
    void CheckUpdates() override { m_log << "check updates"; }

    // atEdge and tray feed the show decision through WindowAtScreenEdge and TrayAvailable.
    bool atEdge = false;
    bool tray = true;

private:
    // Declared first, so it is built before the window and guard members and destroyed after them.
    WindowSideGuard m_installed;
    QStringList &m_log;
    LoggingWindow m_window;
    // Empty until LoadMainWindow, and again after UnloadAllForms.
    std::optional<WindowSideGuard> m_side;
};

// Start-up and exit in private folders, with the process services recorded instead of run.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Points the runtime, config and data folders into the temporary folder, so settings, the
        // command channel and recovery files stay private to the test; the old values are kept for
        // TearDown.
        saveEnv("XDG_RUNTIME_DIR", m_dir.path() + "/run");
        saveEnv("XDG_CONFIG_HOME", m_dir.path() + "/config");
        saveEnv("XDG_DATA_HOME", m_dir.path() + "/data");
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/run"));
        // The runtime folder is made owner-only, the mode a runtime directory is expected to have.
        ASSERT_TRUE(QFile::setPermissions(m_dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_main.Mode = WindowMode::Main;
        // Read at each Main call, so a test can change m_arguments between runs.
        m_state.arguments = [this] { return m_arguments; };
        m_state.startDetached = [this](const QString &program, const QStringList &arguments) {
            // Tries the instance lock at the moment of the start and appends " (locked)" when it
            // is still held, which shows whether the running instance let go of it before a
            // restart.
            const bool lockFree = InstanceLock(QStringLiteral("Korvanlet")).tryLock();
            m_log << QStringLiteral("start %1 %2%3")
                         .arg(QFileInfo(program).fileName(), arguments.join(' '), lockFree ? "" : " (locked)");
            return true;
        };
        m_state.sendCommand = [this](const QString &command, const QString &program) {
            m_log << QStringLiteral("send %1 to %2").arg(command, program);
        };
        // Logs the exit code instead of ending the test process.
        m_state.terminate = [this](int code) { m_log << QStringLiteral("terminate %1").arg(code); };
    }
    void TearDown() override
    {
        // Restores each variable, unsetting those that were not set before.
        for (const auto &[name, value] : m_savedEnv) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    void saveEnv(const char *name, const QString &value)
    {
        // A null value marks a variable that was unset, so TearDown unsets it instead of leaving
        // it set.
        m_savedEnv.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, QFile::encodeName(value));
    }
    // Writes a settings file that start-up then reads.
    void writeSettings(const QList<std::pair<QString, QString>> &entries)
    {
        // Loads the settings file into the store the program reads, adds an empty database entry,
        // sets the given entries and writes the file for start-up to read back.
        m_store.load(mdlINI::SettingsFile());
        mdlINI::Settings().add(QStringLiteral("database"), QString());
        for (const auto &[key, value] : entries)
            mdlINI::Settings().set(key, value);
        ASSERT_TRUE(mdlINI::SaveSettings());
    }
    // The log from the first entry that is not the starter's start.
    QStringList windowSteps() const
    {
        QStringList steps = m_log;
        // Drops the starter's start from the log, so comparisons see only the window and form
        // steps.
        steps.removeIf([](const QString &s) { return s.startsWith("start KorvanletStarter"); });
        return steps;
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnv;
    AppContextGuard ctx;
    SettingsStore &m_store = ctx->settings;
    DatabaseState &m_db = ctx->database;
    StartupState &m_state = ctx->startup;
    MainState &m_main = ctx->main;
    mdlTemplates::TemplatesState &m_templates = ctx->templates;
    QStringList m_log;
    // Declared after m_log, which it takes by reference, and after the context, so the forms are
    // installed within the context and removed before it.
    FakeForms m_forms{m_log};
    QStringList m_arguments;
};

TEST_F(StartupTest, FirstStartWithoutDatabaseShowsTheStartPageAndServesTheChannel)
{
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_TRUE(m_state.StartupDone);
    EXPECT_EQ(m_main.Mode, WindowMode::Start);
    const QPalette palette = QGuiApplication::palette();
    // The grey is checked only for a white-on-black palette, where GreyLevels(255, 0) gives 102
    // for the first level.
    if (palette.color(QPalette::Base) == Qt::white && palette.color(QPalette::Text) == Qt::black) {
        EXPECT_EQ(m_main.ColorGrey, QColor(102, 102, 102));
    }
    // Exactly one start of the starter happens on a first start.
    EXPECT_EQ(m_log.filter(QRegularExpression("^start KorvanletStarter ")).size(), 1);
    // The window loads, the tray icon goes up, the recent menu and layout buttons are set, font 8
    // comes with no stored size, then the window shows, the start page appears, the update check
    // starts and the window shows again.
    EXPECT_EQ(windowSteps(), (QStringList{"load", "tray on", "recent menu", "layout buttons 0", "font 8", "show",
                                          "to front", "start page", "check updates", "show", "to front"}));
    ASSERT_TRUE(m_state.commandForm);
    EXPECT_TRUE(m_state.commandForm->IsServing());
    EXPECT_EQ(m_state.WeakPasswords.value(0), QStringLiteral("123"));
    EXPECT_FALSE(m_state.NameWords.isEmpty());
    EXPECT_FALSE(m_templates.Templates.isEmpty());
}

TEST_F(StartupTest, HiddenStartPutsNoTrayIconAndShowsNothingButTheStartPage)
{
    m_arguments = {"/hdn"};
    ASSERT_TRUE(mdlMain::Main());
    // The hidden switch is recorded in both the start-up and the main state.
    EXPECT_TRUE(m_state.HiddenStart);
    EXPECT_TRUE(m_main.HiddenStart);
    // The start page is the first show: the tray icon goes up with it.
    EXPECT_EQ(windowSteps(), (QStringList{"load", "recent menu", "layout buttons 0", "font 8", "tray on", "show",
                                          "to front", "start page", "check updates"}));
}

TEST_F(StartupTest, TestModeReachesTheDatabaseLayer)
{
    m_arguments = {"/home/u/tmp/x.db", "/t"};
    // A sleep that returns at once keeps waits in the database layer from slowing the test.
    m_db.sleep = [](int) {};
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_TRUE(m_state.TestSwitch);
    // Startup() gives the same state the fixture holds, so the test switch is seen through it too.
    EXPECT_TRUE(mdlMain::Startup().TestSwitch);
    m_arguments = {"/tmp/x.db"};
    // Clearing these three lets the next Main run as at program start, where the new arguments are
    // read again.
    m_state.firstRunDone = false;
    m_state.commandForm.reset();
    m_state.instanceLock.reset();
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_FALSE(mdlMain::Startup().TestSwitch);
}

TEST_F(StartupTest, TrailingHAtAScreenEdgeShowsInPlaceAndHidesAgain)
{
    m_arguments = {"/h"};
    m_forms.atEdge = true;
    ASSERT_TRUE(mdlMain::Main());
    // From the start page on, a window at an edge with a trailing /h shows, then starts the hide
    // timer.
    EXPECT_EQ(windowSteps().mid(windowSteps().indexOf("start page")),
              (QStringList{"start page", "check updates", "show", "hide timer"}));
}

TEST_F(StartupTest, ReRunRebuildsTheFormsButKeepsTheChannelAndReadsTheSettingsBack)
{
    // Recent holds tab-separated paths; /A/X.db repeats /a/x.db without regard to case and is
    // dropped.
    writeSettings({{"Recent", "/a/x.db\t/b/y.db\t/A/X.db"}});
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_EQ(m_db.RecentFiles, (QStringList{"/a/x.db", "/b/y.db"}));
    // Kept to show that a re-run reuses the same command form rather than building another.
    const frmCmd *server = m_state.commandForm.get();
    mdlINI::Settings().set(QStringLiteral("fontsize"), 11);
    mdlINI::Settings().set(QStringLiteral("Recent"), QStringLiteral("/c/z.db"));
    ASSERT_TRUE(mdlINI::SaveSettings());
    m_log.clear();

    ASSERT_TRUE(mdlMain::Main());
    EXPECT_EQ(m_state.commandForm.get(), server);
    EXPECT_TRUE(m_state.commandForm->IsServing());
    // A re-run first takes the tray icon down and unloads the forms, then loads them as at a first
    // start. "font 11" shows the changed size was read from the file.
    EXPECT_EQ(windowSteps(), (QStringList{"tray off", "unload", "load", "tray on", "recent menu", "layout buttons 0",
                                          "font 11", "show", "to front", "start page", "check updates", "show",
                                          "to front"}));
    // The recent list is read anew and not merged with the earlier one.
    EXPECT_EQ(m_db.RecentFiles, QStringList{"/c/z.db"});
}

TEST_F(StartupTest, EveryRunStartsTheUpdateCheckWithAFreshResult)
{
    ASSERT_TRUE(mdlMain::Main());
    // Fills the result as if an earlier check had found a version text.
    ASSERT_TRUE(m_state.LastVersion.Read(QStringLiteral("version: 99.0.0")));
    m_log.clear();
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_EQ(m_log.count(QStringLiteral("check updates")), 1);
    // The re-run starts one new check and clears the earlier result.
    EXPECT_FALSE(m_state.LastVersion.Checked);
    EXPECT_TRUE(m_state.LastVersion.NewVer.isEmpty());
}

TEST_F(StartupTest, RunMainAgainWaitsForTheCurrentEventAndWritesTheSettingsFirst)
{
    ASSERT_TRUE(mdlMain::Main());
    mdlINI::Settings().set(QStringLiteral("fontsize"), 12);
    m_db.MasterPassword = QStringLiteral("secret");
    m_log.clear();
    mdlMain::RunMainAgain();
    // Nothing happens before returning: the re-run waits for the current event to finish.
    EXPECT_TRUE(m_log.isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_log.contains("font 12"); }));
    // "font 12" came back from the file: the settings were written before start-up read them.
    EXPECT_EQ(windowSteps().mid(0, 3), (QStringList{"tray off", "unload", "load"}));
    // The kept password served the reopen and is gone again.
    EXPECT_TRUE(m_state.KeptPassword.isEmpty());
}

// Settings OK after a start with a database path: the database open at that moment comes back
// unlocked, also when another one was opened since the start.
// A second run of start-up (after the settings dialog) takes the list's order afresh.
TEST_F(StartupTest, ARerunForgetsTheListOrder)
{
    ASSERT_TRUE(mdlMain::Main());
    mdlMain::SortState &sort = mdlMain::RecordsViewState().sort;
    sort.SortMode = mdlMain::ListMode::Deleted;
    sort.DefaultSortMode = mdlMain::ListMode::Deleted;
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_EQ(sort.SortMode, -1);
    EXPECT_EQ(sort.DefaultSortMode, mdlMain::ListMode::DisplayOrder);
}

TEST_F(StartupTest, SettingsOkKeepsTheOpenDatabaseUnlocked)
{
    TestSupport::FakeDesktop desktop;
    TestSupport::MakeRepeatable(m_db);
    const QString password = QStringLiteral("Tr0ub4dor&3 staple");
    const QString started = m_dir.path() + "/started.dat";
    const QString other = m_dir.path() + "/other.dat";
    // Writes two databases under one password so the loop can open each in turn.
    for (const QString &path : {started, other}) {
        m_db.ResetDatabaseState();
        m_db.list.Records = {QStringLiteral("Record of ") + path + QStringLiteral("\t") + VbDate::NowStamp()};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, password, false, true).path, path);
    }
    m_db.ResetDatabaseState();
    m_arguments = {started};
    ASSERT_TRUE(mdlMain::Main());
    // A command-line path opens locked, and no box is shown.
    ASSERT_EQ(m_main.Mode, WindowMode::Lock);
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
    int reached = 0;
    for (const QString &path : {started, other}) {
        // Opening with the password unlocks the database, which is the state the re-run must keep.
        mdlMain::OpenDatabase(path, password, false);
        ASSERT_EQ(m_main.Mode, WindowMode::Main);
        m_log.clear();
        mdlMain::RunMainAgain();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return m_log.contains("check updates"); }));
        // The database open at the moment of the re-run comes back with its password, whether it
        // is the one from the command line or another opened since.
        EXPECT_EQ(m_db.DatabasePath, path);
        EXPECT_EQ(m_db.MasterPassword, password);
        EXPECT_EQ(m_main.Mode, WindowMode::Main);
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// Settings OK while the changes cannot be written: the user is asked, and No keeps the records
// in memory, shown in the new window, instead of reading the file again.
TEST_F(StartupTest, SettingsOkKeepsChangesThatCannotBeWritten)
{
    TestSupport::FakeDesktop desktop;
    TestSupport::MakeRepeatable(m_db);
    const QString password = QStringLiteral("Tr0ub4dor&3 staple");
    const QString path = m_dir.path() + "/notes.dat";
    m_db.list.Records = {QStringLiteral("Saved\t") + VbDate::NowStamp()};
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, password, false, true).path, path);
    m_db.ResetDatabaseState();
    m_arguments = {path};
    ASSERT_TRUE(mdlMain::Main());
    mdlMain::OpenDatabase(path, password, false);
    ASSERT_EQ(m_main.Mode, WindowMode::Main);
    const QString unsaved = QStringLiteral("Unsaved\t") + VbDate::NowStamp();
    m_db.list.Records.append(unsaved);
    m_db.list.Modified = true;
    // The file's place is taken: the save before the reopen fails.
    ASSERT_TRUE(QFile::remove(path));
    // A folder in the file's place makes the save before the reopen fail.
    ASSERT_TRUE(QDir().mkdir(path));
    desktop.boxes->answers = {MessageBoxAnswer::No};
    m_log.clear();
    mdlMain::RunMainAgain();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_log.contains("check updates"); }));
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    // The one box asks whether to lose the unsaved changes; No is answered.
    EXPECT_TRUE(desktop.boxes->shown.first().text.contains(mdlLocalize::Translate(Msg::LoseUnsavedChanges)));
    EXPECT_EQ(m_main.Mode, WindowMode::Main);
    EXPECT_EQ(m_db.MasterPassword, password);
    // No keeps the records in memory, the unsaved one included and still marked modified, instead
    // of reading the file again.
    EXPECT_TRUE(m_db.list.Records.contains(unsaved));
    EXPECT_TRUE(m_db.list.Modified);
}

// A recovery file written when the changes could not be saved is named at the next start, and
// at every start after it until the user has dealt with it.
TEST_F(StartupTest, TheNextStartsNameTheRecoveryFiles)
{
    TestSupport::FakeDesktop desktop;
    // The recovery folder sits under the data folder set in SetUp.
    const QString folder = m_dir.path() + "/data/Korvanlet/recovery";
    const QString file = folder + "/notes-20261213-101500.dat";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(TestSupport::writeAll(file, "image"));
    ASSERT_TRUE(mdlMain::Main());
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    // The box gives the kept-changes text, the file path between CR LF blank lines, then the
    // question naming the file.
    EXPECT_EQ(desktop.boxes->shown.first().text, mdlLocalize::Translate(Msg::ChangesKeptInRecoveryFile)
                                                     + QStringLiteral("\r\n\r\n") + file + QStringLiteral("\r\n\r\n")
                                                     + mdlLocalize::Translate(Msg::OpenRecoveryFileNow, file));
    // A re-run, then a start as at program start after the reset below. Two boxes in all, with the
    // file still there, show the recovery file named again.
    ASSERT_TRUE(mdlMain::Main());
    m_state.firstRunDone = false;
    m_state.commandForm.reset();
    m_state.instanceLock.reset();
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_EQ(desktop.boxes->shown.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(StartupTest, DisallowedRecentListStaysEmpty)
{
    // disallowrecent True keeps the recent list empty despite a stored entry, and SlideOut 0 turns
    // slide-out off.
    writeSettings({{"Recent", "/a/x.db"}, {"disallowrecent", "True"}, {"SlideOut", "0"}});
    ASSERT_TRUE(mdlMain::Main());
    EXPECT_TRUE(m_db.RecentFiles.isEmpty());
    EXPECT_FALSE(m_state.SlideOutOn);
}

TEST_F(StartupTest, AnEditTheUserKeepsCancelsTheExit)
{
    ASSERT_TRUE(mdlMain::Main());
    // A changed edit, and the user chooses to go on editing when asked.
    TestSupport::FakeDesktop desktop;
    // Cancel is the user's choice to go on editing.
    desktop.boxes->answers = {MessageBoxAnswer::Cancel};
    // With autosave off, the changed edit cannot be saved silently, so exit must ask.
    mdlINI::SetOption(QStringLiteral("AutoSave"), 0);
    m_main.Mode = WindowMode::Edit;
    m_db.EditDirty = true;
    m_log.clear();
    mdlMain::ExitProgram(false, false, false);
    EXPECT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(m_main.Mode, WindowMode::Edit);
    // Cancel stops the exit before any step: nothing is logged and the command form still exists.
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_TRUE(m_state.commandForm);
    // Once the edit is over, exit works again.
    m_main.Mode = WindowMode::Main;
    mdlMain::ExitProgram(false, false, false);
    // With no edit pending, exit runs to the end and terminates with code 0.
    EXPECT_EQ(m_log.last(), QStringLiteral("terminate 0"));
}

// A value of a hidden field that the program put on the clipboard does not outlive the program;
// a plain value, and what the user copied since, stay.
TEST_F(StartupTest, ExitTakesAHiddenValueOffTheClipboard)
{
    const QString secret = QStringLiteral("WXLmhTel3ymoPy");
    struct Row {
        const char *what;
        bool hidden;
        QString copiedAfter;
        QString afterExit;
    };
    const Row rows[] = {
        {"hidden", true, QString(), QString()},
        {"hidden, then a copy of the user's", true, QStringLiteral("mine"), QStringLiteral("mine")},
        {"plain", false, QString(), secret},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the exiting flag, so each row runs a full start and exit.
        m_state.exiting = false;
        ASSERT_TRUE(mdlMain::Main());
        // The last argument says whether the value came from a hidden field.
        mdlMain::ClipboardHelper().CopySecret(secret, QClipboard::Clipboard, row.hidden);
        ASSERT_EQ(clipboard->text(), secret);
        if (!row.copiedAfter.isEmpty())
            clipboard->setText(row.copiedAfter);
        m_log.clear();
        mdlMain::ExitProgram(false, false, false);
        ASSERT_EQ(m_log.last(), QStringLiteral("terminate 0"));
        // Only a hidden value still on the clipboard is cleared at exit; a later copy of the
        // user's and a plain value stay.
        EXPECT_EQ(clipboard->text(), row.afterExit);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// Settings that cannot be written as the program ends are told in a box to a user who chose to
// exit: the window, whose status line carries such failures, is already gone. A hand-over or a
// restart waits for nobody.
TEST_F(StartupTest, SettingsThatCannotBeWrittenAtExitAreTold)
{
    const struct {
        const char *road;
        bool restart;
        bool noSave;
        bool hidden;
        qsizetype boxes;
    } rows[] = {
        {"exit", false, false, false, 1},
        {"watchdog", false, true, true, 0},
        {"restart", true, false, false, 0},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.road);
        m_state.exiting = false;
        ASSERT_TRUE(mdlMain::Main());
        TestSupport::FakeDesktop desktop;
        QFile::remove(mdlINI::SettingsFile());
        // A folder at the settings file's path makes writing the settings at exit fail.
        ASSERT_TRUE(QDir().mkpath(mdlINI::SettingsFile()));
        m_log.clear();
        mdlMain::ExitProgram(row.restart, row.noSave, row.hidden);
        ASSERT_EQ(m_log.last(), QStringLiteral("terminate 0"));
        // Only the plain exit shows a box; the no-save hidden road and the restart show none.
        ASSERT_EQ(desktop.boxes->shown.size(), row.boxes);
        if (row.boxes == 1) {
            EXPECT_TRUE(desktop.boxes->shown.first().text.startsWith(
                mdlLocalize::Translate(Msg::CannotWriteSettings, api::CompactPath(mdlINI::SettingsFile(), true))))
                << desktop.boxes->shown.first().text.toStdString();
        }
        // Removes the folder so the next row and later tests can write settings again.
        ASSERT_TRUE(QDir(mdlINI::SettingsFile()).removeRecursively());
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// One road out of the program: the three ExitProgram arguments and the log expected from them.
struct ExitCase {
    bool restart;
    bool noSave;
    bool hidden;
    QStringList expected;
};

class ExitTest : public StartupTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, StepsInOrderChannelClosedBeforeRestart)
{
    const ExitCase &c = GetParam();
    ASSERT_TRUE(mdlMain::Main());
    const QString socket = CommandChannel::ChannelPath(QStringLiteral("Korvanlet"));
    // After Main the command channel's socket exists, so its removal can be checked after exit.
    ASSERT_TRUE(QFileInfo::exists(socket));
    // Removing the settings file first means its existence afterwards shows exit wrote it, on
    // every road here.
    QFile::remove(mdlINI::SettingsFile());
    m_log.clear();

    mdlMain::ExitProgram(c.restart, c.noSave, c.hidden);
    EXPECT_EQ(m_log, c.expected);
    EXPECT_TRUE(QFileInfo::exists(mdlINI::SettingsFile()));
    // Exit drops the command form and removes the socket.
    EXPECT_FALSE(m_state.commandForm);
    EXPECT_FALSE(QFileInfo::exists(socket));
    // A second request while the first exit runs does nothing.
    m_log.clear();
    // The second call logs nothing, since the first exit is still marked as running.
    mdlMain::ExitProgram(c.restart, c.noSave, c.hidden);
    EXPECT_TRUE(m_log.isEmpty());
}

// The settings, language and templates files are read whole at start: one far larger than any the
// program writes or ships is taken for damaged, as a file that does not decrypt, and left unread.
TEST(ProgramFiles, AFileFarBeyondAnySizeTheProgramWritesIsRefused)
{
    AppContextGuard ctx;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    const auto unicodeFile = [&path](const QString &text) {
        // Writes a two-byte byte order mark, then each character low byte first.
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return TestSupport::writeAll(path, bytes);
    };
    // Each file holds a valid text with a filler of the given number of characters, two bytes each.
    const struct {
        const char *name;
        std::function<bool(const QString &filler)> write;
        std::function<bool()> loaded;
    } files[] = {
        {"settings",
         [&path](const QString &filler) {
             SettingsStore store;
             store.load(path);
             store.settings().set(QStringLiteral("Filler"), filler);
             store.settings().set(Setting::Database, QString());
             store.settings().set(QStringLiteral("Mark"), QStringLiteral("seen"));
             return store.save().ok;
         },
         [&path] {
             mdlINI::LoadSettings(path);
             return mdlINI::Settings().text(QStringLiteral("Mark")) == QLatin1String("seen");
         }},
        {"language",
         [&unicodeFile](const QString &filler) {
             return unicodeFile(QStringLiteral("\tEnglish\r\n\tseen\r\n\t") + filler + QStringLiteral("\r\n"));
         },
         [&path] {
             mdlLocalize::LoadLanguageFile(path, 0);
             return mdlLocalize::Translate(Msg(2)) == QLatin1String("seen");
         }},
        {"templates",
         [&unicodeFile](const QString &filler) {
             return unicodeFile(QStringLiteral("[Seen|S]\r\nLogin:\r\n[Filler]\r\n") + filler);
         },
         [&path] {
             mdlTemplates::LoadTemplates(path);
             return mdlTemplates::FindTemplate(QStringLiteral("Seen")) != nullptr;
         }},
    };
    // A filler of MaxProgramFileBytes / 2 + 1 characters, at two bytes each, takes at least
    // MaxProgramFileBytes + 2 bytes, so the file passes the limit whatever text surrounds it.
    const qsizetype beyond = api::MaxProgramFileBytes / 2 + 1;
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        // A 1000-character filler stays well under the limit and must load; the second size must
        // be refused.
        for (const qsizetype fillerLength : {qsizetype(1000), beyond}) {
            ASSERT_TRUE(file.write(QString(fillerLength, u'x')));
            const bool small = fillerLength < beyond;
            // Checks that the file's size really falls on the expected side of the limit before
            // loading it.
            ASSERT_EQ(QFileInfo(path).size() > api::MaxProgramFileBytes, !small);
            EXPECT_EQ(file.loaded(), small) << QFileInfo(path).size() << " bytes";
        }
    }
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

// A plain exit tells the starter to close. A restart starts the program again with /lock, plus
// /hdn when hidden, and no "(locked)" mark shows the instance lock was free by then.
INSTANTIATE_TEST_SUITE_P(
    Roads, ExitTest,
    ::testing::Values(
        ExitCase{false, false, false,
                 {"tray off", "unload", "send Close to KorvanletStarter", "terminate 0"}},
        // The watchdog's road: the starter keeps its run command, nothing is saved.
        ExitCase{false, true, true, {"tray off", "unload", "terminate 0"}},
        ExitCase{true, false, false, {"tray off", "unload", "start test_app /lock", "terminate 0"}},
        ExitCase{true, false, true,
                 {"tray off", "unload", "start test_app /lock /hdn", "terminate 0"}}));

} // namespace

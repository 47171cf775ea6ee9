/*
 * Tests how mdlMain drives the main window: which mode panels show, the status line and its
 * timing, toolbar and menu state, auto-save, and showing or hiding the window with the edge slide.
 * MainFixture installs an AppContextGuard and a WindowSideGuard that send the app's window calls
 * to a FakeView, which records them. The fixture also replaces the state's clock with its own
 * `now`, so tests move time by hand. Table tests feed rows of letters to the pure functions
 * ModeViewFor and ComputeCommandState. Fixture tests call SetMode, ShowStatus, RefreshCommands and
 * the show and hide calls, then inspect what the view recorded.
 */
#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_lifecycle.h"

#include "database/DatabaseState.h"
#include "foundation/SettingKeys.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include "common/NullMainView.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

// Records what application control asks of the window.
class FakeView : public TestSupport::NullMainView {
public:
    // Calls in the order they came; booleans are formatted by arg() as 0 or 1, so a call reads as
    // "fileStart 0".
    QStringList calls;
    ModeView lastMode;
    int infoTimer = 0; // running interval, 0 stopped
    // Buttons never set read as false through QMap::value's default.
    QMap<ToolbarButton, bool> enabled;
    QMap<MenuEntry, bool> menus;
    int pressedCalls = 0;
    int selLength = 0;

    void applyMode(const ModeView &view) override
    {
        lastMode = view;
        calls << QStringLiteral("applyMode");
    }
    void Form_Resize() override { calls << QStringLiteral("Form_Resize"); }
    void setFileStartVisible(bool show) override { calls << QStringLiteral("fileStart %1").arg(show); }
    void startInfoTimer(int ms) override { infoTimer = ms; }
    void stopInfoTimer() override { infoTimer = 0; }
    // Hands back what the app last set, so the app sees its own earlier state.
    bool toolbarButtonEnabled(ToolbarButton button) const override { return enabled.value(button, false); }
    void setToolbarButtonEnabled(ToolbarButton button, bool on) override { enabled[button] = on; }
    // Only counted, so tests can check that an unchanged pressed state is not sent again.
    void setToolbarButtonPressed(ToolbarButton, bool) override { ++pressedCalls; }
    void setMenuEnabled(MenuEntry entry, bool on) override { menus[entry] = on; }
    // Lets a test set the editor's selection length, which RefreshCommands reads in Edit mode.
    int editorSelLength() const override { return selLength; }
    void bringToFront() override { calls << QStringLiteral("front"); }
    void fadeOutAndHide() override { calls << QStringLiteral("hide"); }
    void SetAutoSaveTimer(bool enabled) override { calls << QStringLiteral("autoSave %1").arg(enabled); }
};

class MainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads `now` through the captured fixture, so later changes to `now` take
        // effect at once. The midnight tests treat it as seconds within the day: 36000 is ten
        // hours, and 0.3 comes just after the wrap.
        state.clock = [this] { return now; };
    }

    // Members are built in declaration order, so ctx must come before the references taken from
    // it.
    AppContextGuard ctx;
    MainState &state = ctx->main;
    FakeView view;
    // `view` is declared above, so it already exists when the guard points the app's views at it.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    double now = 36000;
};

// The second of a start in the tray is over: the window goes again, unless reminders fell due.
TEST_F(MainFixture, TheStartShowEndsUnlessRemindersAreDue)
{
    state.Mode = WindowMode::Main;
    db.EventsDue = true;
    // With reminders due the window stays out. view.calls is not cleared, so the second check can
    // only pass through the second call.
    mdlMain::EndStartShow();
    EXPECT_FALSE(view.calls.contains(QStringLiteral("hide")));
    db.EventsDue = false;
    mdlMain::EndStartShow();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("hide")));
}

struct ModeRow {
    WindowMode mode;
    // Visible: M main, L lock, E edit, N new, C change, S start, c caption bar, i info bar.
    const char *shown;
};

class ModeTable : public ::testing::TestWithParam<ModeRow> {};

TEST_P(ModeTable, ShowsOnePanelAndItsBars)
{
    const ModeRow &row = GetParam();
    // Only the visibility flags are checked here, so the caption text and the flag arguments stay
    // the same for every row.
    const ModeView v = mdlMain::ModeViewFor(row.mode, QString(), true, false, true, MainState());
    const QString shown = QString::fromLatin1(row.shown);
    EXPECT_EQ(v.pctMain, shown.contains(QLatin1Char('M')));
    EXPECT_EQ(v.pctLock, shown.contains(QLatin1Char('L')));
    EXPECT_EQ(v.pctEdit, shown.contains(QLatin1Char('E')));
    EXPECT_EQ(v.pctNew, shown.contains(QLatin1Char('N')));
    EXPECT_EQ(v.pctChange, shown.contains(QLatin1Char('C')));
    EXPECT_EQ(v.pctStart, shown.contains(QLatin1Char('S')));
    EXPECT_EQ(v.pctCaption, shown.contains(QLatin1Char('c')));
    EXPECT_EQ(v.pctInfo, shown.contains(QLatin1Char('i')));
}

// Lock shows its panel with neither bar, Main has the info bar but no caption bar, Edit has both,
// and None shows nothing.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTable,
                         ::testing::Values(ModeRow{WindowMode::Start, "Sc"}, ModeRow{WindowMode::New, "Nc"}, ModeRow{WindowMode::Lock, "L"},
                                           ModeRow{WindowMode::Main, "Mi"}, ModeRow{WindowMode::Edit, "Eci"},
                                           ModeRow{WindowMode::Change, "Cc"}, ModeRow{WindowMode::None, ""}));

TEST(ModeView, CaptionsColoursAndCloseBox)
{
    // Loads the same language that ModeViewFor translates its captions with, so the expected texts
    // match.
    mdlLocalize::LoadLanguage(0);
    const MainState s;
    const ModeView start = mdlMain::ModeViewFor(WindowMode::Start, QString(), false, false, false, s);
    EXPECT_EQ(start.caption, mdlLocalize::Translate(Msg::WelcomeCaption));
    EXPECT_EQ(start.captionColor, s.ColorGrey);
    EXPECT_EQ(start.pctCaptionClose, false);
    // The close box follows the third argument: false gives false, true gives true.
    EXPECT_EQ(mdlMain::ModeViewFor(WindowMode::Start, QString(), true, false, false, s).pctCaptionClose, true);

    const ModeView edit = mdlMain::ModeViewFor(WindowMode::Edit, QString(), true, false, false, s);
    EXPECT_EQ(edit.caption, mdlLocalize::Translate(Msg::EditRecordCaption));
    EXPECT_TRUE(edit.pctSave);
    // With the fifth argument true, Edit hides its Save button.
    EXPECT_FALSE(mdlMain::ModeViewFor(WindowMode::Edit, QString(), true, false, true, s).pctSave);
    // A non-empty caption argument replaces Edit's own caption.
    EXPECT_EQ(mdlMain::ModeViewFor(WindowMode::Edit, QStringLiteral("X"), true, false, true, s).caption,
              QStringLiteral("X"));

    const ModeView change = mdlMain::ModeViewFor(WindowMode::Change, QString(), true, false, false, s);
    // nullopt means the view leaves the caption text alone; the colour is still set to black.
    EXPECT_FALSE(change.caption.has_value()) << "the caller sets the change panel's caption";
    EXPECT_EQ(change.captionColor, QColor(0, 0, 0));
    // Lock and Main leave the caption bar's contents alone.
    const ModeView lock = mdlMain::ModeViewFor(WindowMode::Lock, QString(), true, true, false, s);
    EXPECT_FALSE(lock.caption.has_value());
    EXPECT_FALSE(lock.pctCaptionClose.has_value());
    EXPECT_EQ(lock.focus, ModeView::Focus::Password);
}

TEST_F(MainFixture, PinPadFollowsQuickPinAndTheSetting)
{
    struct Row {
        int pin;
        bool disallowed;
        bool shown;
    };
    // A PIN of 0 never shows the pad. A PIN with the setting that disallows it shows none. Only a
    // PIN that is allowed shows it. Each SetMode passes through applyMode, so lastMode holds the
    // newest view.
    for (const Row row : {Row{0, false, false}, Row{1234, true, false}, Row{1234, false, true}}) {
        db.QuickPin = row.pin;
        mdlINI::Settings().set(QStringLiteral("disallowquickpin"), row.disallowed);
        mdlMain::SetMode(WindowMode::Lock);
        EXPECT_EQ(view.lastMode.pctPin, row.shown) << row.pin << row.disallowed;
    }
}

TEST_F(MainFixture, SetModeRefreshesCommandsAndLayoutEveryTime)
{
    mdlMain::SetMode(WindowMode::Main);
    // A second SetMode with the same mode is not skipped: layout and panels are applied again.
    mdlMain::SetMode(WindowMode::Main);
    EXPECT_EQ(state.Mode, WindowMode::Main);
    EXPECT_EQ(view.calls.count(QStringLiteral("Form_Resize")), 2);
    EXPECT_EQ(view.calls.count(QStringLiteral("applyMode")), 2);
    // The menus were refreshed for "Main".
    EXPECT_TRUE(view.menus.value(MenuEntry::Tools));
    // In Main mode the file start panel is hidden, recorded as setFileStartVisible(false).
    EXPECT_TRUE(view.calls.contains(QStringLiteral("fileStart 0")));
}

TEST_F(MainFixture, StatusLineGoesAfterOneAndAHalfSecondsUnlessKept)
{
    // The first letter is raised ("x" shows as "X"), and a 1500 ms timer is started to clear the
    // line.
    mdlMain::ShowStatus(QStringLiteral("x"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("X"));
    EXPECT_EQ(view.infoTimer, 1500);
    // With the second argument true the text is kept: the timer is stopped, which reads as 0.
    mdlMain::ShowStatus(QStringLiteral("saved"), true);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Saved"));
    EXPECT_EQ(view.infoTimer, 0);
}

TEST_F(MainFixture, HeldMessageDropsTheNextSecondsMessages)
{
    // The third argument holds the line. A message 0.5 s later is dropped, and one 1.2 s after the
    // held one is shown.
    mdlMain::ShowStatus(QStringLiteral("held"), false, true);
    now += 0.5;
    mdlMain::ShowStatus(QStringLiteral("dropped"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Held"));
    now += 0.7;
    mdlMain::ShowStatus(QStringLiteral("shown"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Shown"));
}

TEST_F(MainFixture, HeldMessageBeforeMidnightDoesNotBlockAfterIt)
{
    now = 86399.8;
    mdlMain::ShowStatus(QStringLiteral("late"), false, true);
    // Only 0.5 s pass across the wrap, the same gap that dropped a message above, yet the new one
    // shows. The hold does not reach past midnight.
    now = 0.3;
    mdlMain::ShowStatus(QStringLiteral("early"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Early"));
}

TEST_F(MainFixture, MessagesRightAfterMidnightAreShownWithNothingHeld)
{
    // Nothing has been held in a fresh fixture, so a time this small must not count as inside a
    // hold.
    now = 0.4;
    mdlMain::ShowStatus(QStringLiteral("first"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("First"));
}

// The first five fields are the inputs, in the order ComputeCommandState's argument takes them.
// The rest are the expected results.
struct CommandRow {
    WindowMode mode;
    bool noDatabase;
    bool hasPath;
    bool recordUsable;
    bool selection;
    // Enabled buttons L lock, N new, C copy, P paste, D delete, then the lock button pressed.
    const char *buttons;
    bool pressed;
    bool settings;
    bool tools;
    bool startPage;
};

class Commands : public ::testing::TestWithParam<CommandRow> {};

TEST_P(Commands, FollowModeDatabaseAndSelection)
{
    const CommandRow &r = GetParam();
    const CommandState cs = mdlMain::ComputeCommandState(
        {r.mode, r.noDatabase, r.hasPath, r.recordUsable, r.selection});
    QString buttons;
    const std::pair<ToolbarButton, QChar> letters[] = {{ToolbarButton::Lock, u'L'},
                                                       {ToolbarButton::NewRecord, u'N'},
                                                       {ToolbarButton::Copy, u'C'},
                                                       {ToolbarButton::Paste, u'P'},
                                                       {ToolbarButton::Delete, u'D'}};
    // Builds a letter string such as "LNCP-", with '-' for each button that is off or missing from
    // the map.
    for (const auto &[button, letter] : letters)
        buttons += cs.buttonEnabled.value(button) ? letter : QChar(u'-');
    EXPECT_EQ(buttons, QString::fromLatin1(r.buttons));
    EXPECT_EQ(cs.lockPressed, r.pressed);
    EXPECT_EQ(cs.menuEnabled.value(MenuEntry::Settings), r.settings);
    EXPECT_EQ(cs.menuEnabled.value(MenuEntry::Tools), r.tools);
    EXPECT_EQ(cs.menuEnabled.value(MenuEntry::StartPage), r.startPage);
    // Exit is expected to follow the same column as the start page entry.
    EXPECT_EQ(cs.menuEnabled.value(MenuEntry::Exit), r.startPage);
    // Restore is on in every row.
    EXPECT_TRUE(cs.menuEnabled.value(MenuEntry::Restore));
}

INSTANTIATE_TEST_SUITE_P(
    States, Commands,
    ::testing::Values(
        // Locked known file: lock enabled and pressed, the record commands off.
        CommandRow{WindowMode::Lock, true, true, false, false, "L----", true, true, false, true},
        // Main on a live record, and on a deleted one.
        CommandRow{WindowMode::Main, false, true, true, false, "LNCPD", false, true, true, true},
        CommandRow{WindowMode::Main, false, true, false, false, "LNCP-", false, true, true, true},
        // Edit: delete follows the editor's selection; lock, settings and exit are off.
        CommandRow{WindowMode::Edit, false, true, true, false, "-NCP-", false, false, false, false},
        CommandRow{WindowMode::Edit, false, true, true, true, "-NCPD", false, false, false, false},
        // Start page with no file known.
        CommandRow{WindowMode::Start, true, false, false, false, "-----", false, true, false, true},
        CommandRow{WindowMode::New, true, false, false, false, "-----", false, false, false, true}));

// The menu's quick PIN entry is off while the setting disallows a quick PIN.
TEST_F(MainFixture, QuickPinEntryFollowsTheSettingThatDisallowsIt)
{
    state.Mode = WindowMode::Main;
    db.MasterPassword = QStringLiteral("pw");
    int reached = 0;
    for (const bool disallowed : {false, true}) {
        mdlINI::Settings().set(Setting::DisallowQuickPin, disallowed ? 1 : 0);
        mdlMain::RefreshCommands();
        // The entry must be set explicitly. An absent entry would read false and let the
        // disallowed case pass by accident.
        ASSERT_TRUE(view.menus.contains(MenuEntry::QuickPin));
        EXPECT_EQ(view.menus.value(MenuEntry::QuickPin), !disallowed) << disallowed;
        ++reached;
    }
    // Confirms that the loop ran both cases rather than stopping early.
    EXPECT_EQ(reached, 2);
}

TEST_F(MainFixture, PressedStateReachesTheToolbarOnlyWhenItChanges)
{
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Lock, true);
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Lock, true);
    EXPECT_EQ(view.pressedCalls, 1);
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Lock, false);
    EXPECT_EQ(view.pressedCalls, 2);
    // Each button keeps its own state.
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Copy, true);
    // Copy's first press is a change and makes the third call. Lock is already released, so the
    // last call adds nothing.
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Lock, false);
    EXPECT_EQ(view.pressedCalls, 3);
}

TEST_F(MainFixture, RefreshCommandsReadsTheDatabaseAndTheEditor)
{
    db.DatabasePath = QStringLiteral("/tmp/a.db");
    db.MasterPassword = QStringLiteral("pw");
    db.list.append(QStringLiteral("live\tSTMP"));
    db.list.append(QString(QChar(0)) + QStringLiteral("gone\tSTMP"));
    state.Mode = WindowMode::Main;
    // CurrentRecord counts from 1. Record 1 is the live entry, record 2 is the one starting with a
    // NUL character, and record 3 is past both entries. Only record 1 enables Delete.
    for (const auto &[record, enabled] : {std::pair{1, true}, std::pair{2, false}, std::pair{3, false}}) {
        db.CurrentRecord = record;
        mdlMain::RefreshCommands();
        EXPECT_EQ(view.enabled.value(ToolbarButton::Delete), enabled) << record;
    }
    state.Mode = WindowMode::Edit;
    // In Edit mode a selection of one character is enough to enable Delete, while Lock stays off.
    view.selLength = 1;
    mdlMain::RefreshCommands();
    EXPECT_TRUE(view.enabled.value(ToolbarButton::Delete));
    EXPECT_FALSE(view.enabled.value(ToolbarButton::Lock));
}

TEST_F(MainFixture, PasteRestartsTheAutoSaveCountOnlyWithAutoSaveOn)
{
    // With AutoSave unset, the call still marks the edit dirty but leaves the timer alone.
    mdlMain::RestartAutoSaveTimer();
    EXPECT_TRUE(db.EditDirty);
    EXPECT_TRUE(view.calls.isEmpty());
    mdlINI::Settings().set(QStringLiteral("AutoSave"), true);
    mdlMain::RestartAutoSaveTimer();
    // With AutoSave on, the timer is stopped and then started, which restarts its count.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("autoSave 0"), QStringLiteral("autoSave 1")}));
}

TEST_F(MainFixture, ShowingWithSlideUpBringsTheWindowOutAndToTheFront)
{
    // Without slide-up the window is neither made active nor brought forward.
    mdlMain::ShowMainWindow(false);
    EXPECT_FALSE(state.WindowSlide.AppActive);
    EXPECT_FALSE(view.calls.contains(QStringLiteral("front")));
    mdlMain::ShowMainWindow(true);
    EXPECT_TRUE(state.WindowSlide.AppActive);
    EXPECT_TRUE(view.calls.contains(QStringLiteral("front")));
}

// A window opened at the left edge, and the same window parked there.
SlideInput atLeftEdge(int right)
{
    // The frame is 275 wide with its right edge at `right`. At 274 its left is -1, just off the
    // screen. At 6 its left is -269, so only 6 pixels still show.
    SlideInput input = SlideInput::fromFrame(QRect(right - 275, 100, 275, 500));
    input.shownNormally = true;
    input.screen = QSize(1920, 1080);
    input.cursor = QPoint(900, 500);
    return input;
}

TEST_F(MainFixture, HidingAnEdgePanelSlidesItDownToFadeOnceParked)
{
    clsSlide &slide = state.WindowSlide;
    mdlMain::ShowMainWindow(true);
    (void)slide.Tmr(atLeftEdge(274), 1);
    ASSERT_TRUE(slide.enabled);
    view.calls.clear();
    // Because the slide is on, hiding clears AppActive and ignores the mouse instead of hiding the
    // window.
    mdlMain::HideMainWindow();
    EXPECT_FALSE(slide.AppActive);
    EXPECT_TRUE(slide.IgnorMouse);
    // The slide puts it away: it stays shown, to park at its edge.
    EXPECT_FALSE(view.calls.contains(QStringLiteral("hide")));
    // The next tick finds the window parked: it is fully opaque and is not hidden.
    const SlideActions parked = slide.Tmr(atLeftEdge(6), 2);
    EXPECT_EQ(parked.transparency, 255);
    EXPECT_FALSE(parked.hide);

    // Off the edges the window hides without the slide.
    clsSlide fresh;
    // Assigning a fresh object replaces the state's slide, which is off, so hiding takes the plain
    // path.
    slide = fresh;
    mdlMain::HideMainWindow();
    EXPECT_FALSE(slide.IgnorMouse);
    EXPECT_EQ(view.calls.last(), QStringLiteral("hide"));
}

TEST_F(MainFixture, TheLockRoadThroughTheSlideRestartsOnceTheWindowHasParked)
{
    // The services work on the state's slide, so the tick below changes what slideEnabled reports.
    const LifecycleServices services = mdlMain::DefaultLifecycleServices();
    clsSlide &slide = state.WindowSlide;
    EXPECT_FALSE(services.slideEnabled());
    (void)slide.Tmr(atLeftEdge(274), 1);
    EXPECT_TRUE(services.slideEnabled());
    // Passing true sets CloseAfterHide. Once the window parks, the tick asks for a restart.
    services.slideOutAndRestart(true);
    EXPECT_TRUE(slide.CloseAfterHide);
    EXPECT_TRUE(slide.IgnorMouse);
    const SlideActions parked = slide.Tmr(atLeftEdge(6), 2);
    EXPECT_TRUE(parked.restart);
}

// A settings file that cannot be written is reported in the status line with the system's reason.
TEST_F(MainFixture, FailedSettingsWriteIsShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file where the settings folder should be: no one can create the folder.
    const QString blocker = dir.filePath(QStringLiteral("Korvanlet"));
    ASSERT_TRUE(TestSupport::writeAll(blocker, "not a folder"));
    // The settings file's folder would have to be created where a plain file stands, so the write
    // fails.
    store.load(blocker + QStringLiteral("/Korvanlet.ini"));
    // Must be hooked before saving, or the failure never reaches the status line.
    mdlMain::WatchSettingsWrites();
    mdlINI::SetOption(Setting::Language, 1);
    const api::WriteResult written = mdlINI::SaveSettings();
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.reason.isEmpty());
    // The line starts with the translated message naming the compacted settings path, and it
    // includes the system's reason.
    EXPECT_TRUE(view.lastStatus().contains(written.reason)) << view.lastStatus().toStdString();
    EXPECT_TRUE(view.lastStatus().startsWith(
        mdlLocalize::Translate(Msg::CannotWriteSettings, api::CompactPath(store.file(), true))))
        << view.lastStatus().toStdString();
}

} // namespace

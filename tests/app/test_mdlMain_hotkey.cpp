/*
 * Tests the hot key handling of the main module. CheckHotKey and CaptureHotKey are driven tick by
 * tick with keys set on a FakeDesktopInput, and KeyName and HotKeyText are checked against tables.
 * The HotKeyPoll fixture runs tmrHotKey_Timer with its settings, a clock under its control and a
 * view that counts how often it is shown. Times are seconds of the day, as the midnight rows show.
 * The later tests cover grabbing the combination from the desktop, asking again while another
 * program holds it, and giving it back.
 */
#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_hotkey.h"

#include "foundation/mdlINI.h"
#include "platform/FakeDesktopInput.h"

#include "common/FakeDesktop.h"
#include "common/NullMainView.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

// One poll: the clock and the keys held at that moment.
struct Tick {
    double time;
    std::vector<int> down;
};

// The keys of the tick are down on the desktop and, their events handled, in the program.
void hold(FakeDesktopInput &keys, const Tick &tick)
{
    // Sets the same keys on the desktop and in the program, which is the usual case; the capture
    // test near the end sets them apart.
    keys.keysDown = QSet<int>(tick.down.begin(), tick.down.end());
    keys.keysDownInProgram = keys.keysDown;
}

struct CheckRow {
    const char *name;
    int hotKey;
    int hotShift;
    double hotDbl;
    std::vector<Tick> ticks;
    std::vector<int> firesAt; // indexes of the ticks that return true
};

// Lets gtest name each row by its name rather than printing its bytes.
void PrintTo(const CheckRow &row, std::ostream *out)
{
    *out << row.name;
}

class CheckHotKeyTable : public ::testing::TestWithParam<CheckRow> {};

TEST_P(CheckHotKeyTable, FiresInTheTicksOfACompleteCombination)
{
    const CheckRow &row = GetParam();
    FakeDesktopInput keys;
    HotKeyCheckState state;
    std::vector<int> fired;
    // The ticks run in order against one state object, so each call sees what earlier ticks left
    // behind.
    for (int i = 0; i < static_cast<int>(row.ticks.size()); ++i) {
        hold(keys, row.ticks[static_cast<size_t>(i)]);
        if (mdlMain::CheckHotKey(state, keys, row.ticks[static_cast<size_t>(i)].time, row.hotKey, row.hotDbl,
                                 row.hotShift))
            fired.push_back(i);
    }
    EXPECT_EQ(fired, row.firesAt);
}

// Codes follow the KeyName table: 81 is Q, 91 is Win, 17 is Ctrl and 123 is F12, while 92 counts
// as Win. A single combination fires at the main key's release if the modifier is still held, as
// in tick 3 of the first row. With hotDbl 0.3, presses 0.30 apart fire at the second release and
// presses 0.40 apart do not. A press held past the window does not start a double press, and no
// double press fires near midnight.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CheckHotKeyTable,
    ::testing::Values(
        CheckRow{"WinQFiresOnceAtTheReleaseOfQ", 81, 91, 0,
                 {{10.00, {91}}, {10.05, {91, 81}}, {10.10, {91, 81}}, {10.15, {91}}, {10.20, {}}, {10.25, {}}},
                 {3}},
        CheckRow{"RightWinCountsAsWin", 81, 91, 0, {{10.00, {92}}, {10.05, {92, 81}}, {10.15, {92}}}, {2}},
        CheckRow{"WinReleasedFirstGivesNothing", 81, 91, 0,
                 {{10.00, {91}}, {10.05, {91, 81}}, {10.10, {81}}, {10.15, {}}, {10.20, {91}}},
                 {}},
        CheckRow{"QWithoutTheModifierGivesNothing", 81, 91, 0, {{10.00, {81}}, {10.05, {}}, {10.10, {91}}}, {}},
        CheckRow{"ALongPressCountsInSingleMode", 81, 17, 0, {{10.00, {17, 81}}, {13.00, {17, 81}}, {13.05, {17}}}, {2}},
        CheckRow{"LoneKeyFiresAtItsRelease", 123, 0, 0, {{10.00, {123}}, {10.05, {}}, {10.10, {}}}, {1}},
        CheckRow{"DoubleTapsThreeTenthsApartFire", 17, 0, 0.3,
                 {{10.00, {17}}, {10.05, {}}, {10.30, {17}}, {10.35, {}}, {10.40, {}}},
                 {3}},
        CheckRow{"DoubleTapsFourTenthsApartDoNot", 17, 0, 0.3,
                 {{10.00, {17}}, {10.05, {}}, {10.40, {17}}, {10.45, {}}},
                 {}},
        CheckRow{"AHoldLongerThanTheWindowIsNoFirstPress", 17, 0, 0.3,
                 {{10.00, {17}}, {10.40, {}}, {10.45, {17}}, {10.50, {}}, {10.60, {17}}, {10.65, {}}},
                 {5}},
        CheckRow{"NoDoublePressInTheFirstSecondAfterMidnight", 17, 0, 0.3,
                 {{0.10, {17}}, {0.15, {}}, {0.30, {17}}, {0.35, {}}},
                 {}},
        CheckRow{"ADoublePressAcrossMidnightDoesNotFire", 17, 0, 0.3,
                 {{86399.80, {17}}, {86399.85, {}}, {0.05, {17}}, {0.10, {}}},
                 {}},
        CheckRow{"DoublePressWithModifierFiresWhileItIsHeld", 81, 17, 0.3,
                 {{10.00, {17, 81}}, {10.05, {17}}, {10.20, {17, 81}}, {10.25, {17}}},
                 {3}},
        CheckRow{"DoublePressWithModifierNeedsItAtTheSecondRelease", 81, 17, 0.3,
                 {{10.00, {17, 81}}, {10.05, {17}}, {10.20, {81}}, {10.25, {}}},
                 {}},
        CheckRow{"NoHotKeyNeverFires", 0, 0, 0, {{10.00, {81}}, {10.05, {}}}, {}}),
    [](const ::testing::TestParamInfo<CheckRow> &info) { return info.param.name; });

struct CaptureRow {
    const char *name;
    std::vector<Tick> ticks;
    std::vector<int> capturedAt; // indexes of the ticks that recognise a combination
    int hotKey;
    int hotShift;
    double hotDbl;
};

void PrintTo(const CaptureRow &row, std::ostream *out)
{
    *out << row.name;
}

class CaptureHotKeyTable : public ::testing::TestWithParam<CaptureRow> {};

TEST_P(CaptureHotKeyTable, TakesACombinationWithAModifierOrADoublePress)
{
    const CaptureRow &row = GetParam();
    FakeDesktopInput keys;
    HotKeyCaptureState state;
    // Starting values that the capture must leave alone when it recognises nothing.
    int hotKey = 1;
    int hotShift = 2;
    double hotDbl = 3;
    std::vector<int> capturedAt;
    for (int i = 0; i < static_cast<int>(row.ticks.size()); ++i) {
        hold(keys, row.ticks[static_cast<size_t>(i)]);
        if (mdlMain::CaptureHotKey(state, keys, row.ticks[static_cast<size_t>(i)].time, hotKey, hotShift, hotDbl))
            capturedAt.push_back(i);
    }
    EXPECT_EQ(capturedAt, row.capturedAt);
    if (row.capturedAt.empty()) {
        EXPECT_EQ(hotKey, 1);
        EXPECT_EQ(hotShift, 2);
        EXPECT_EQ(hotDbl, 3);
        return;
    }
    EXPECT_EQ(hotKey, row.hotKey);
    EXPECT_EQ(hotShift, row.hotShift);
    EXPECT_NEAR(hotDbl, row.hotDbl, 0.01);
}

// A lone key is taken only as a double press, and Shift is chosen over Ctrl. 92 is stored as 91.
// The stored interval is the gap between the two presses, so 10.00 and 10.20 give 0.2. A main key
// held half a second, a key without a name, or taps 0.70 apart give nothing. Ctrl+F12 is captured
// single at tick 1 and again as a double at tick 3, with 0.25.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CaptureHotKeyTable,
    ::testing::Values(
        CaptureRow{"QAloneGivesNothing", {{10.00, {81}}, {10.10, {}}}, {}, 0, 0, 0},
        CaptureRow{"CtrlQ", {{10.00, {17}}, {10.05, {17, 81}}, {10.10, {17}}, {10.15, {}}}, {2}, 81, 17, 0},
        CaptureRow{"TwoCtrlTapsMakeADoubleCtrl", {{10.00, {17}}, {10.05, {}}, {10.20, {17}}, {10.25, {}}}, {3}, 17, 0, 0.2},
        CaptureRow{"TwoAltTaps", {{10.00, {18}}, {10.05, {}}, {10.30, {18}}, {10.35, {}}}, {3}, 18, 0, 0.3},
        CaptureRow{"ShiftWinsOverCtrl", {{10.00, {16, 17}}, {10.05, {16, 17, 65}}, {10.10, {16, 17}}}, {2}, 65, 16, 0},
        CaptureRow{"RightWinIsStoredAsWin", {{10.00, {92}}, {10.05, {92, 81}}, {10.10, {92}}}, {2}, 81, 91, 0},
        CaptureRow{"AHoldOfHalfASecondGivesNothing", {{10.00, {17}}, {10.05, {17, 81}}, {10.55, {17}}, {10.60, {}}},
                   {}, 0, 0, 0},
        CaptureRow{"AKeyWithoutANameGivesNothing", {{10.00, {17}}, {10.05, {17, 93}}, {10.10, {17}}}, {}, 0, 0, 0},
        CaptureRow{"DoubleQ", {{10.00, {81}}, {10.05, {}}, {10.30, {81}}, {10.35, {}}}, {3}, 81, 0, 0.3},
        CaptureRow{"CtrlDoubleF12", {{10.00, {17, 123}}, {10.05, {17}}, {10.25, {17, 123}}, {10.30, {17}}}, {1, 3}, 123, 17,
                   0.25},
        CaptureRow{"TapsTooFarApartGiveNothing", {{10.00, {17}}, {10.05, {}}, {10.70, {17}}, {10.75, {}}}, {}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CaptureRow> &info) { return info.param.name; });

// Ctrl+E is taken; Enter, down and up again on the desktop within the double-press window
// before the program has handled its press (which closes the dialog), makes no double press.
TEST(CaptureHotKey, TakesOnlyMainKeysWhoseEventsTheProgramHasHandled)
{
    FakeDesktopInput keys;
    HotKeyCaptureState state;
    int hotKey = 0;
    int hotShift = 0;
    double hotDbl = 0;
    // Sets the desktop keys and the program keys separately for each poll.
    const auto poll = [&](double time, QSet<int> desktop, QSet<int> program) {
        keys.keysDown = std::move(desktop);
        keys.keysDownInProgram = std::move(program);
        return mdlMain::CaptureHotKey(state, keys, time, hotKey, hotShift, hotDbl);
    };
    EXPECT_FALSE(poll(10.00, {17}, {17}));
    EXPECT_FALSE(poll(10.05, {17, 69}, {17, 69}));
    // Ctrl+E is recognised at the release of E while Ctrl is still down.
    EXPECT_TRUE(poll(10.10, {17}, {17}));
    EXPECT_FALSE(poll(10.15, {}, {}));
    // Enter (13) is down on the desktop but not yet in the program.
    EXPECT_FALSE(poll(10.40, {13}, {}));
    EXPECT_FALSE(poll(10.45, {}, {}));
    // The Enter press the program never saw leaves Ctrl+E in place; no double press is made.
    EXPECT_EQ(hotKey, 69);
    EXPECT_EQ(hotShift, 17);
    EXPECT_EQ(hotDbl, 0);
}

TEST(KeyName, NamesTheKeysOfTheTableAndNoOthers)
{
    // 48–57 and 65–90 are digits and letters, 96–105 keypad digits and 112–127 F1 to F16, each
    // sampled at its ends. Codes outside the table, including 92, 93 and negative codes, give an
    // empty name.
    const std::vector<std::pair<int, const char *>> table{
        {8, "BackSpace"}, {9, "Tab"},       {12, "Clear"},     {13, "Enter"},    {16, "Shift"},   {17, "Ctrl"},
        {18, "Alt"},      {19, "Pause"},    {20, "Caps Lock"}, {27, "Esc"},      {32, "Space"},   {33, "Page Up"},
        {34, "Page Down"}, {35, "End"},     {36, "Home"},      {37, "Left"},     {38, "Up"},      {39, "Right"},
        {40, "Down"},     {41, "Select"},   {42, "Print"},     {43, "Execute"},  {44, "PrntScrn"}, {45, "Insert"},
        {46, "Delete"},   {47, "Help"},     {48, "0"},         {57, "9"},        {65, "A"},       {81, "Q"},
        {90, "Z"},        {91, "Win"},      {96, "0"},         {105, "9"},       {106, "*"},      {107, "+"},
        {108, "Enter"},   {109, "-"},       {110, "."},        {111, "/"},       {112, "F1"},     {123, "F12"},
        {127, "F16"},     {0, ""},          {1, ""},           {10, ""},         {58, ""},        {64, ""},
        {92, ""},         {93, ""},         {128, ""},         {160, ""},        {-81, ""}};
    for (const auto &[code, name] : table)
        EXPECT_EQ(mdlMain::KeyName(code), QString::fromLatin1(name)) << code;
}

TEST(HotKeyText, JoinsModifierSpeedDoubleAndKey)
{
    struct Row {
        int key;
        int shift;
        double dbl;
        bool speed;
        const char *text;
    };
    // With speed on, the interval is named by band: 0.149 is Crazy, 0.15 and 0.2 are Fast, 0.25 is
    // Normal, and 0.35 and 0.9 are Slow. A key of 0 gives empty text even with a modifier.
    const Row rows[] = {{81, 91, 0, true, "Win + Q"},
                        {81, 91, 0, false, "Win + Q"},
                        {81, 17, 0.2, true, "Ctrl + Fast Double Q"},
                        {81, 17, 0.2, false, "Ctrl + Double Q"},
                        {17, 0, 0.2, true, "Fast Double Ctrl"},
                        {17, 0, 0.2, false, "Double Ctrl"},
                        {123, 0, 0.1, true, "Crazy Double F12"},
                        {123, 0, 0.149, true, "Crazy Double F12"},
                        {123, 0, 0.15, true, "Fast Double F12"},
                        {123, 0, 0.25, true, "Normal Double F12"},
                        {123, 0, 0.35, true, "Slow Double F12"},
                        {123, 0, 0.9, true, "Slow Double F12"},
                        {33, 18, 0, true, "Alt + Page Up"},
                        {0, 91, 0.3, true, ""}};
    for (const Row &row : rows)
        EXPECT_EQ(mdlMain::HotKeyText(row.key, row.shift, row.dbl, row.speed), QString::fromLatin1(row.text))
            << row.text;
}

// Records the window's show and its tray tip.
class ShowView : public TestSupport::NullMainView {
public:
    int shows = 0;
    QString tip;
    void showOnTop() override { ++shows; }
    void showTrayIcon(const QString &text) override { tip = text; }
};

class HotKeyPoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock returns the fixture's now, which poll sets to each tick's time. The settings
        // default to Win+Q as a single press.
        state.clock = [this] { return now; };
        set("UseHotKeys", 1);
        set("HotKey", 81);
        set("HotShift", 91);
        set("HotDbl", 0);
    }
    void set(const char *key, const QVariant &value) { store.settings().set(QString::fromLatin1(key), value); }
    // Polls once with the keys held and the clock at the time given.
    void poll(double time, const std::vector<int> &down)
    {
        now = time;
        hold(*desktop.input, {time, down});
        // Keeps whether the timer asked to be called again.
        followed = mdlMain::tmrHotKey_Timer();
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    MainState &state = ctx->main;
    ShowView view;
    // The window side carries only the counting view.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    SettingsStore &store = ctx->settings;
    double now = 36000;
    bool followed = false; // the last poll asked to go on checking the keys
};

TEST_F(HotKeyPoll, TheHotKeyOfTheSettingsShowsTheWindow)
{
    poll(10.00, {91});
    poll(10.05, {91, 81});
    EXPECT_EQ(view.shows, 0);
    // The window is shown at the release of Q while Win is held, and only once.
    poll(10.10, {91});
    EXPECT_EQ(view.shows, 1);
    poll(10.15, {});
    EXPECT_EQ(view.shows, 1);
}

TEST_F(HotKeyPoll, NothingWhileHotKeysAreOff)
{
    set("usehotkeys", 0);
    // Writing "usehotkeys" in lower case must turn off the UseHotKeys setting, so this test relies
    // on settings keys matching regardless of case.
    poll(10.00, {91});
    poll(10.05, {91, 81});
    poll(10.10, {91});
    EXPECT_EQ(view.shows, 0);
}

TEST_F(HotKeyPoll, NegativeCodesAndACommaInTheIntervalAreRead)
{
    set("HotKey", -17);
    set("HotShift", 0);
    set("HotDbl", QStringLiteral("0,3"));
    // -17 is read as 17 and "0,3" with a comma as 0.3, which gives a double Ctrl with a 0.3-second
    // window.
    const HotKeySetting hotKey = mdlMain::HotKeyOfSettings();
    EXPECT_EQ(hotKey.HotKey, 17);
    EXPECT_EQ(hotKey.HotShift, 0);
    EXPECT_DOUBLE_EQ(hotKey.HotDbl, 0.3);
    poll(10.00, {17});
    poll(10.05, {});
    poll(10.30, {17});
    poll(10.35, {});
    // Two Ctrl presses 0.30 apart show the window once.
    EXPECT_EQ(view.shows, 1);
}

TEST_F(HotKeyPoll, DamagedSettingsReadAsNoHotKey)
{
    set("HotKey", QStringLiteral("Q"));
    set("HotShift", QStringLiteral("1e300"));
    set("HotDbl", QStringLiteral("nan"));
    // A text code, an out-of-range number and "nan" all read as 0, and a hot key of 0 never fires.
    const HotKeySetting hotKey = mdlMain::HotKeyOfSettings();
    EXPECT_EQ(hotKey.HotKey, 0);
    EXPECT_EQ(hotKey.HotShift, 0);
    EXPECT_EQ(hotKey.HotDbl, 0);
    poll(10.00, {81});
    poll(10.05, {});
    EXPECT_EQ(view.shows, 0);
}

// A main key with a modifier is grabbed from the desktop once, and no longer polled: the grabbed
// release brings the window up.
TEST_F(HotKeyPoll, AGrabbedHotKeyIsNotPolledAndItsGrabbedPressShowsTheWindow)
{
    desktop.input->grabAnswer = HotKeyGrabber::Grab::Held;
    poll(10.00, {91});
    poll(10.05, {91, 81});
    poll(10.10, {91});
    poll(10.15, {});
    // Once the grab holds, polling no longer shows the window.
    EXPECT_EQ(view.shows, 0);
    // Exactly one grab request is made, for Q with Win.
    EXPECT_EQ(desktop.input->grabRequests, (QList<std::pair<int, int>>{{81, 91}}));
    EXPECT_EQ(desktop.input->held, (std::pair{81, 91}));
    ASSERT_TRUE(desktop.input->hotKeyHandler);
    // Calling the registered handler, as the desktop does for the grabbed press, shows the window.
    desktop.input->hotKeyHandler();
    EXPECT_EQ(view.shows, 1);
}

// Another program holds the combination: it is polled as before, and asked for again at each
// press of it and once a second has passed; once that program lets it go, it is the program's and
// no longer checked.
TEST_F(HotKeyPoll, AHotKeyAnotherProgramHoldsIsPolledAndAskedForAgain)
{
    desktop.input->grabAnswer = HotKeyGrabber::Grab::Taken;
    // The first poll asks for the grab. The release at 10.60 shows the window by polling and asks
    // again. At 11.65, just over a second later, it asks a third time. The clock going back to
    // 3.00 also brings a request, and every poll asks to be called again.
    const struct {
        double time;
        std::vector<int> down;
        int requests;
        int shows;
    } steps[] = {
        {10.00, {}, 1, 0},       {10.50, {91}, 1, 0},     {10.55, {91, 81}, 1, 0},
        {10.60, {91}, 2, 1},     {10.70, {}, 2, 1},       {11.65, {}, 3, 1},
        {11.70, {91}, 3, 1},     {3.00, {}, 4, 1},
    };
    int reached = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.time);
        poll(step.time, step.down);
        EXPECT_EQ(desktop.input->grabRequests.size(), step.requests);
        EXPECT_EQ(view.shows, step.shows);
        EXPECT_TRUE(followed);
        ++reached;
    }
    EXPECT_EQ(reached, static_cast<int>(std::size(steps)));
    EXPECT_FALSE(desktop.input->hotKeyHandler);
    EXPECT_TRUE(mdlMain::HotKeyTaken(mdlMain::HotKeyOfSettings()));

    // That program is gone.
    desktop.input->grabAnswer = HotKeyGrabber::Grab::Held;
    // Once the grab is held at 5.00, the timer stops asking to be polled and the handler is set. A
    // later press brings no new request.
    poll(5.00, {});
    EXPECT_FALSE(followed);
    EXPECT_EQ(desktop.input->held, (std::pair{81, 91}));
    ASSERT_TRUE(desktop.input->hotKeyHandler);
    const qsizetype requests = desktop.input->grabRequests.size();
    poll(7.00, {91});
    EXPECT_FALSE(followed);
    EXPECT_EQ(desktop.input->grabRequests.size(), requests);
    desktop.input->hotKeyHandler();
    EXPECT_EQ(view.shows, 2);
}

// Only a main key with one modifier, pressed once, is grabbed; double presses and lone keys would
// take every press of their key from the other programs, and stay polled.
TEST_F(HotKeyPoll, OnlyAMainKeyWithAModifierIsGrabbed)
{
    desktop.input->grabAnswer = HotKeyGrabber::Grab::Held;
    // Grabbed: Q with Win, E with Ctrl, Page Up with Alt and A with Shift. Not grabbed: any double
    // press, a lone F12, 92 or Caps Lock (20) as the modifier, and Ctrl as the main key.
    const struct {
        int key;
        int shift;
        double dbl;
        bool grabbed;
    } rows[] = {{81, 91, 0, true},   {69, 17, 0, true},     {33, 18, 0, true},   {65, 16, 0, true},
                {17, 0, 0.2, false}, {123, 17, 0.25, false}, {123, 0, 0, false}, {81, 92, 0, false},
                {17, 18, 0, false},  {81, 20, 0, false}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.key << "/" << row.shift << "/" << row.dbl);
        const HotKeySetting hotKey{row.key, row.shift, row.dbl};
        // Grabbable must agree with what a poll actually asks the desktop for.
        EXPECT_EQ(mdlMain::Grabbable(hotKey), row.grabbed);
        set("HotKey", row.key);
        set("HotShift", row.shift);
        set("HotDbl", row.dbl);
        desktop.input->grabRequests.clear();
        poll(10.00, {});
        EXPECT_EQ(desktop.input->grabRequests.size(), row.grabbed ? 1 : 0);
        const std::pair<int, int> held = row.grabbed ? std::pair{row.key, row.shift} : std::pair{0, 0};
        EXPECT_EQ(desktop.input->held, held);
        EXPECT_EQ(static_cast<bool>(desktop.input->hotKeyHandler), row.grabbed);
        ++reached;
    }
    EXPECT_EQ(reached, static_cast<int>(std::size(rows)));
}

// The grab follows the settings: a changed combination gives the old one back, and the hot key
// switched off or put aside (the settings dialog open) holds nothing until the next tick.
TEST_F(HotKeyPoll, TheGrabFollowsTheSettingsAndIsGivenBack)
{
    desktop.input->grabAnswer = HotKeyGrabber::Grab::Held;
    poll(10.00, {});
    EXPECT_EQ(desktop.input->held, (std::pair{81, 91}));
    set("HotKey", 69);
    set("HotShift", 17);
    poll(10.01, {});
    // After the combination changes to Ctrl+E, the next poll holds the new combination in place of
    // the old one.
    EXPECT_EQ(desktop.input->held, (std::pair{69, 17}));
    set("usehotkeys", 0);
    poll(10.02, {});
    // With hot keys off, nothing is held and the handler is cleared.
    EXPECT_EQ(desktop.input->held, (std::pair{0, 0}));
    EXPECT_FALSE(desktop.input->hotKeyHandler);
    set("usehotkeys", 1);
    poll(10.03, {});
    EXPECT_EQ(desktop.input->held, (std::pair{69, 17}));
    // ReleaseHotKey drops the grab, and the next tick takes it again.
    mdlMain::ReleaseHotKey();
    EXPECT_EQ(desktop.input->held, (std::pair{0, 0}));
    EXPECT_FALSE(desktop.input->hotKeyHandler);
    poll(10.04, {});
    EXPECT_EQ(desktop.input->held, (std::pair{69, 17}));
    // Four requests, made at 10.00, 10.01, 10.03 and 10.04; the poll with hot keys off asks for
    // none.
    EXPECT_EQ(desktop.input->grabRequests.size(), 4);

    // A trial of the combination gives the program's own grab back; the next tick takes it again.
    EXPECT_FALSE(mdlMain::HotKeyTaken({69, 17, 0}));
    // Trying the program's own combination releases its grab and reports the combination as free.
    EXPECT_EQ(desktop.input->held, (std::pair{0, 0}));
    EXPECT_FALSE(mdlMain::HotKeyTaken({17, 0, 0.2}));
    // The two trials add one request between them, and double Ctrl is also reported free.
    EXPECT_EQ(desktop.input->grabRequests.size(), 5);
    poll(10.05, {});
    EXPECT_EQ(desktop.input->held, (std::pair{69, 17}));
}

TEST_F(HotKeyPoll, TheTrayTipNamesTheHotKeyWithoutTheSpeed)
{
    // The tip is the program's name followed by the hot key text in parentheses, without the speed
    // word: 0.2 gives "Double Ctrl" rather than "Fast Double Ctrl".
    mdlMain::RefreshTrayTip();
    EXPECT_EQ(view.tip, QStringLiteral("Korvanlet (Win + Q)"));
    set("HotKey", 17);
    set("HotShift", 0);
    set("HotDbl", 0.2);
    mdlMain::RefreshTrayTip();
    EXPECT_EQ(view.tip, QStringLiteral("Korvanlet (Double Ctrl)"));
}

} // namespace

#include "mainwindow/frmMain.h"

#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_timers.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_input.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/CaretBlink.h"

#include "common/FakeDesktop.h"

#include "common/TestSupport.h"
#include "common/LoadedWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// The real main window with its timers' ticks run by hand, on a fake desktop and idle clock.
class WindowTimers : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        timers.bootClock = [this] { return now; };
        state.clock = [] { return 0.0; };
        mdlMain::Lifecycle().restartLocked = [this] { ++locks; };
        mdlMain::Lifecycle().slideEnabled = nullptr;
        loadWindow();
    }

    TestSupport::FakeDesktop desktop;
    TimerState &timers = ctx->timers;
    double now = 100;
    int locks = 0;
};

// The keyboard layout indicator of the three password panels: shown only there, and only when
// there is more than one layout to tell apart.
TEST_F(WindowTimers, LayoutIndicatorTable)
{
    const struct {
        int layouts;
        WindowMode mode;
        bool shown;
    } cases[] = {
        {2, WindowMode::Main, false}, {2, WindowMode::Lock, true},  {2, WindowMode::New, true},
        {2, WindowMode::Change, true}, {1, WindowMode::Lock, false},
    };
    const QString russian = api::LayoutLanguage(QStringLiteral("ru"));
    ASSERT_FALSE(russian.isEmpty());
    int reached = 0;
    for (const auto &c : cases) {
        desktop.input->layouts = c.layouts;
        // The current layout is Russian either way, so that a shown indicator would read "RU".
        desktop.input->codes = c.layouts == 2 ? QStringList{QStringLiteral("us"), QStringLiteral("ru")}
                                              : QStringList{QStringLiteral("ru")};
        desktop.input->layout = c.layouts - 1;
        api::LoadKeyboardLayouts();
        for (QLabel *label : {window->lblLO, window->lblLO1, window->lblLO2})
            label->clear();
        state.Mode = c.mode;
        window->ShowKeyboardLayout();
        for (QLabel *label : {window->lblLO, window->lblLO1, window->lblLO2})
            EXPECT_EQ(label->text(), c.shown ? russian : QString())
                << c.layouts << " layouts, " << c.mode << ", " << label->objectName().toStdString();
        ++reached;
    }
    EXPECT_EQ(reached, 5);
}

TEST_F(WindowTimers, AMovedWindowStoresItsPlacementOnce)
{
    window->startTimers();
    window->tmrCheckApp_Timer();
    EXPECT_FALSE(store.settings().contains(QStringLiteral("WindowsfrmMain.Visible"))) << "a window that stays put";
    window->move(window->pos() + QPoint(40, 30));
    window->tmrCheckApp_Timer();
    EXPECT_TRUE(store.settings().contains(QStringLiteral("WindowsfrmMain.Visible")));
    store.settings().clear();
    window->tmrCheckApp_Timer();
    EXPECT_FALSE(store.settings().contains(QStringLiteral("WindowsfrmMain.Visible")));
}

TEST_F(WindowTimers, AKeyInTheWindowCountsAsActivity)
{
    mdlINI::SetOption(QStringLiteral("LockNoActivity"), 1);
    mdlINI::SetOption(QStringLiteral("lockaftertime"), 0);
    mdlINI::SetOption(QStringLiteral("lockrestart"), 1);
    state.Mode = WindowMode::Main;
    db.MasterPassword = QStringLiteral("secret");
    mdlMain::tmrAct_Timer();
    now += 50;
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_Down);
    now += 55;
    mdlMain::tmrAct_Timer();
    EXPECT_EQ(locks, 0);
    now += 10;
    mdlMain::tmrAct_Timer();
    EXPECT_EQ(locks, 1);
}

} // namespace

namespace {

// The slide finds out on each tick whether the window touches an edge: the timer runs from the
// first show on and stops only while something holds it (a question box).
TEST_F(WindowTimers, TheSlideTimerRunsFromTheShowUnlessHeld)
{
    EXPECT_FALSE(window->tmrSlide.isActive());
    mdlMain::ShowMainWindow(true);
    EXPECT_TRUE(window->tmrSlide.isActive());
    EXPECT_EQ(window->tmrSlide.interval(), 10);
    window->setSlideTimerEnabled(false);
    EXPECT_FALSE(window->tmrSlide.isActive());
    window->setSlideTimerEnabled(true);
    EXPECT_TRUE(window->tmrSlide.isActive());
}

} // namespace

namespace {

// A window brought back from the tray may get keys before the application counts itself active.
TEST_F(WindowTimers, EnterOnTheLockPanelWorksBeforeTheApplicationIsActive)
{
    state.Mode = WindowMode::Lock;
    window->pctLock->show();
    window->txtPassword->setFocus();
    QApplication::setActiveWindow(nullptr);
    window->txtPassword->setFocus();
    ASSERT_EQ(window->focusWidget(), window->txtPassword);
    QSignalSpy clicks(window->cmdEnter, &QPushButton::clicked);
    QTest::keyClick(window->txtPassword, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace

namespace {

// waitUntil: runs events until the condition holds, at most three seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    for (int i = 0; i < 300 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// Nothing moving, the slide's ticks stop; a move of the window, or a slide asked for by the
// program, starts them again, and they run until the slide is done. The window's place is the
// fake desktop's (this platform keeps windows on the screen, as some window managers do).
TEST_F(WindowTimers, TheSlideTimerSleepsAtRestAndWakesForASlide)
{
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    const QSize size = window->frameGeometry().size();
    desktop.input->frame = QRect(QPoint(200, 100), size);
    window->move(200, 100);
    mdlMain::ShowMainWindow(true);
    ASSERT_TRUE(window->tmrSlide.isActive());
    EXPECT_TRUE(waitUntil([this] { return !window->tmrSlide.isActive(); })) << "a window at rest";
    const clsSlide &slide = state.WindowSlide;
    EXPECT_FALSE(slide.enabled);

    desktop.input->frame = QRect(QPoint(-1, 100), size);
    window->move(0, 100);
    EXPECT_TRUE(window->tmrSlide.isActive()) << "a move wakes the slide";
    EXPECT_TRUE(waitUntil([this] { return !window->tmrSlide.isActive(); })) << "held open, at rest";
    EXPECT_TRUE(slide.enabled);
    EXPECT_TRUE(window->isVisible());

    // Put away: the slide wakes by itself and tries to park the window; kept on the screen, the
    // window is put away the usual way instead, and the slide sleeps again.
    mdlMain::HideMainWindow();
    EXPECT_TRUE(window->tmrSlide.isActive());
    EXPECT_TRUE(waitUntil([this] { return !window->tmrSlide.isActive(); }));
    EXPECT_TRUE(slide.Refused);
    EXPECT_TRUE(!window->isVisible() || window->isMinimized()) << "with no tray, put away to the task bar";
}

// No timer polls the keyboard layout: a password panel reads it when it comes up (after the
// window was hidden too), and the desktop's reports of its changes keep it (DesktopLive cases).
TEST_F(WindowTimers, APasswordPanelReadsTheLayoutWhenItComesUp)
{
    desktop.input->layouts = 2;
    desktop.input->codes = {QStringLiteral("us"), QStringLiteral("ru")};
    api::LoadKeyboardLayouts();
    const QString english = api::LayoutLanguage(QStringLiteral("us"));
    const QString russian = api::LayoutLanguage(QStringLiteral("ru"));
    window->startTimers();
    int checked = 0;
    for (const WindowMode mode : {WindowMode::Lock, WindowMode::New, WindowMode::Change}) {
        mdlMain::SetMode(WindowMode::Main);
        desktop.input->layout = 1;
        mdlMain::SetMode(mode);
        for (QLabel *label : {window->lblLO, window->lblLO1, window->lblLO2})
            EXPECT_EQ(label->text(), russian) << mode << " " << label->objectName().toStdString();
        window->hide();
        desktop.input->layout = 0;
        window->show();
        EXPECT_EQ(window->lblLO->text(), english) << mode;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

} // namespace

namespace {

// With a database open and the search box focused, its caret blinks for a while after the last
// input and then stays on: nothing repaints while nobody uses the program. A key or a click sets
// it blinking again, and the desktop's blink comes back when the window is unloaded.
TEST_F(WindowTimers, TheCaretStopsBlinkingAtRestAndBlinksAgainOnInput)
{
    CaretBlink *blink = window->caretBlink();
    ASSERT_NE(blink, nullptr);
    const int flashMs = QApplication::cursorFlashTime();
    ASSERT_GT(flashMs, 0);
    EXPECT_EQ(blink->tmrBlink.interval(), CaretBlink::BlinkMs);
    mdlMain::SetMode(WindowMode::Main);
    ASSERT_TRUE(window->txtSearch->isVisible());
    window->txtSearch->setFocus();
    const TestSupport::PaintCount caret(window->txtSearch->viewport());
    // Long enough for two flashes of the caret.
    const auto paintsOver = [&caret, flashMs] {
        const int before = caret.paints;
        QTest::qWait(flashMs + 200);
        return caret.paints - before;
    };

    blink->tmrBlink.setInterval(50);
    QTest::keyClick(window->txtSearch, Qt::Key_A);
    EXPECT_TRUE(blink->blinking());
    EXPECT_TRUE(waitUntil([blink] { return !blink->blinking(); })) << "at rest";
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    QTest::qWait(50);
    EXPECT_EQ(paintsOver(), 0) << "nothing repaints at rest";

    struct Input {
        const char *name;
        std::function<void()> give;
    };
    const Input inputs[] = {
        {"a key", [this] { QTest::keyClick(window->txtSearch, Qt::Key_B); }},
        {"a click", [this] { QTest::mouseClick(window->txtSearch->viewport(), Qt::LeftButton); }},
    };
    int woken = 0;
    for (const Input &input : inputs) {
        blink->tmrBlink.setInterval(60000);
        input.give();
        EXPECT_EQ(QApplication::cursorFlashTime(), flashMs) << input.name;
        EXPECT_GT(paintsOver(), 0) << input.name << " sets the caret blinking";
        blink->tmrBlink.setInterval(50);
        blink->tmrBlink.start();
        EXPECT_TRUE(waitUntil([blink] { return !blink->blinking(); })) << input.name;
        ++woken;
    }
    EXPECT_EQ(woken, 2);

    window->Form_Unload();
    EXPECT_EQ(window->caretBlink(), nullptr);
    EXPECT_EQ(QApplication::cursorFlashTime(), flashMs);
}

} // namespace

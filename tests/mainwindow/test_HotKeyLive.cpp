// Run against a real X server by tests/e2e/test_hotkey_grab.sh and tests/e2e/test_settings_dialog.sh;
// skipped on the offscreen platform of the ordinary test run.
#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "foundation/api_desktop.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/MainForms.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "tools/frmAbout.h"
#include "tools/frmSetting.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The main window put away with a hot key of the settings, on the real desktop. Its hot-key timer's
// ticks are counted from the start.
class HotKeyAtRest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs X11";
    }
    void TearDown() override { forms.UnloadAllForms(); }

    void load(int hotKey, int hotShift, double hotDbl)
    {
        mdlLocalize::LoadLanguage(0);
        const std::pair<const char *, QVariant> settings[] = {
            {"usehotkeys", 1}, {"HotKey", hotKey}, {"HotShift", hotShift}, {"HotDbl", hotDbl}};
        for (const auto &[key, value] : settings)
            ctx->settings.settings().set(QString::fromLatin1(key), value);
        forms.LoadMainWindow();
        window = forms.window();
        ASSERT_NE(window, nullptr);
        ticks = std::make_unique<QSignalSpy>(&window->tmrHotKey, &QTimer::timeout);
        ASSERT_FALSE(window->isVisible());
    }

    // Each step held a little, as a hand would.
    static void press(std::initializer_list<const char *> steps)
    {
        for (const char *step : steps) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), QString::fromLatin1(step).split(QLatin1Char(' '))),
                      0);
            QTest::qWait(40);
        }
    }

    AppContextGuard ctx;
    api::ScopedDesktopState desktop{api::DesktopState::createReal()};
    MainForms forms;
    frmMain *window = nullptr;
    std::unique_ptr<QSignalSpy> ticks;
};

// A double press of a modifier alone cannot be grabbed: the desktop's key events bring the window
// up, with no timer polling the keys in between.
TEST_F(HotKeyAtRest, ADoublePressOfAModifierIsFollowedByKeyEventsWithoutAPoll)
{
    load(17, 0, 0.3);
    EXPECT_FALSE(window->tmrHotKey.isActive());
    press({"keydown ctrl", "keyup ctrl"});
    QTest::qWait(600);
    EXPECT_FALSE(window->isVisible()) << "a single press is no hot key";
    press({"keydown ctrl", "keyup ctrl", "keydown ctrl", "keyup ctrl"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_FALSE(window->tmrHotKey.isActive());
    EXPECT_EQ(ticks->count(), 0);
}

// A grabbed combination runs no timer at rest, and its press brings the window up.
TEST_F(HotKeyAtRest, AGrabbedCombinationRunsNoTimer)
{
    load(81, 91, 0);
    EXPECT_TRUE(ctx->main.hotKeyGrab.held);
    EXPECT_FALSE(window->tmrHotKey.isActive());
    QTest::qWait(300);
    press({"keydown super", "keydown q", "keyup q", "keyup super"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_EQ(ticks->count(), 0);
}

// Another client holds Win+Q before the program asks for it: the program's grab is refused, so it
// polls the combination and comes up on it, and its settings dialog says the combination is taken.
TEST(HotKeyLive, ACombinationAnotherProgramHoldsIsPolledAndNamedInTheSettingsDialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    XGrabKey(other, XKeysymToKeycode(other, XK_q), Mod4Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    AppContextGuard ctx;
    api::ScopedDesktopState desktop(api::DesktopState::createReal());
    mdlLocalize::LoadLanguage(0);
    for (const auto &[key, value] : {std::pair{"usehotkeys", 1}, {"HotKey", 81}, {"HotShift", 91}, {"HotDbl", 0}})
        ctx->settings.settings().set(QString::fromLatin1(key), value);
    const HotKeyGrabState &grab = ctx->main.hotKeyGrab;
    MainForms forms;
    forms.LoadMainWindow();
    frmMain *window = forms.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grab.asked.has_value(); }, 5000));
    EXPECT_FALSE(grab.held);
    ASSERT_FALSE(window->isVisible());

    // Each step held a little, long enough for the 10 ms poll to see it.
    for (const char *step : {"keydown super", "keydown q", "keyup q", "keyup super"}) {
        QProcess::execute(QStringLiteral("xdotool"), QString::fromLatin1(step).split(QLatin1Char(' ')));
        QTest::qWait(60);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    int presses = 0;
    while (XPending(other) > 0) {
        XEvent event;
        XNextEvent(other, &event);
        presses += event.type == KeyPress ? 1 : 0;
    }
    EXPECT_EQ(presses, 1) << "the combination did not reach the program that holds it";

    window->Menus->mnuSettings->trigger();
    const QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->lblHotKeyTaken->isVisibleTo(dialog));
    EXPECT_EQ(dialog->lblHotKeyTaken->text(), mdlLocalize::Translate(Msg::HotKeyTaken));
    dialog->cmdCancel->click();
    forms.UnloadAllForms();

    // Once that client is gone, the combination is the program's.
    XCloseDisplay(other);
    EXPECT_TRUE(QTest::qWaitFor([] { return !mdlMain::HotKeyTaken({81, 91, 0}); }, 5000));
}

// Runs xdotool with the words of command.
int xdotool(const QString &command)
{
    return QProcess::execute(QStringLiteral("xdotool"), command.split(QLatin1Char(' ')));
}

// A click of the first button in the middle of widget, through the X server.
int clickOn(const QWidget &widget)
{
    const QPoint at = widget.mapTo(widget.window(), widget.rect().center());
    return xdotool(QStringLiteral("mousemove --window %1 %2 %3 click 1")
                       .arg(widget.window()->winId())
                       .arg(at.x())
                       .arg(at.y()));
}

// The About entry chosen with Return opens the box modal to the main window; Return is let go
// before the window manager has given the box the keyboard, so its release goes to the main window,
// which the box blocks. The hot-key box of the settings, opened next with the mouse, still captures
// the combination the user presses.
TEST(SettingsDialogLive, TheHotKeyBoxCapturesAfterAKeyOpenedAModalDialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    AppContextGuard ctx;
    api::ScopedDesktopState desktop(api::DesktopState::createReal());
    mdlLocalize::LoadLanguage(0);
    ctx->settings.settings().set(QStringLiteral("usehotkeys"), 1);
    MainForms forms;
    forms.LoadMainWindow();
    frmMain *window = forms.window();
    ASSERT_NE(window, nullptr);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QWidget *menuButton = window->TB->widgetForAction(window->toolbarAction(ToolbarButton::Menu));
    ASSERT_NE(menuButton, nullptr);
    ASSERT_EQ(clickOn(*menuButton), 0);
    QMenu &menu = *window->Menus->mnuMain;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
    menu.setActiveAction(window->Menus->mnuAbout);
    ASSERT_EQ(xdotool(QStringLiteral("keydown Return")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->About != nullptr && window->About->isVisible(); }, 5000));
    ASSERT_NE(window->About->windowModality(), Qt::NonModal);
    ASSERT_EQ(xdotool(QStringLiteral("windowfocus --sync %1").arg(window->winId())), 0);
    ASSERT_EQ(xdotool(QStringLiteral("keyup Return")), 0);
    // The release has come and gone before the box closes.
    QTest::qWait(300);
    window->About->close();

    window->Menus->mnuSettings->trigger();
    const QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_EQ(clickOn(*dialog->txtHotKey), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->focusWidget() == dialog->txtHotKey; }, 5000));
    // Each step held a little, long enough for the dialog's 10 ms capture to see it.
    for (const char *step : {"keydown ctrl", "keydown e", "keyup e", "keyup ctrl"}) {
        ASSERT_EQ(xdotool(QString::fromLatin1(step)), 0);
        QTest::qWait(60);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->HotKey == 69 && dialog->HotShift == 17; }, 2000))
        << dialog->HotKey << " " << dialog->HotShift;
    EXPECT_EQ(dialog->txtHotKey->text(), QStringLiteral("Ctrl + E"));
    dialog->cmdCancel->click();
}

} // namespace

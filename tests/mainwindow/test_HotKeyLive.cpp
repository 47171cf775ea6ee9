// Run against a real X server by tests/e2e/test_hotkey_grab.sh; skipped on the offscreen platform
// of the ordinary test run.
#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "foundation/api_desktop.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/MainForms.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "tools/frmSetting.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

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

} // namespace

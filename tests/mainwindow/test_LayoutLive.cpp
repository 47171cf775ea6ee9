// Run against a real X server by tests/e2e/test_x11_input.sh; skipped on the offscreen platform
// of the ordinary test run.
#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"

#include "common/MainWindowSide.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The lock panel of the real main window on the real desktop, with two layouts: a switch of the
// layout by another program shows on its indicator, with no timer polling it; once the panel is
// gone, the layout is no longer followed.
TEST(LayoutLive, TheLockPanelFollowsTheLayoutTheDesktopReports)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ru")}), 0);
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const auto lockGroup = [other](unsigned group) {
        XkbLockGroup(other, XkbUseCoreKbd, group);
        XSync(other, False);
    };
    lockGroup(0);
    {
        AppContextGuard ctx;
        api::ScopedDesktopState desktop(api::DesktopState::createReal());
        mdlLocalize::LoadLanguage(0);
        api::LoadKeyboardLayouts();
        ASSERT_EQ(api::KeyboardLayouts().size(), 2);
        frmMain window;
        window.Form_Load();
        const WindowSideGuard side(TestSupport::MainWindowSide(window));
        window.show();
        window.startTimers();
        mdlMain::SetMode(WindowMode::Lock);
        EXPECT_EQ(window.lblLO->text(), QStringLiteral("EN"));
        const struct {
            unsigned group;
            const char *language;
        } switches[] = {{1, "RU"}, {0, "EN"}, {1, "RU"}};
        int reached = 0;
        for (const auto &s : switches) {
            lockGroup(s.group);
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.lblLO->text() == QLatin1String(s.language); }, 5000))
                << s.language << ": " << window.lblLO->text().toStdString();
            ++reached;
        }
        EXPECT_EQ(reached, static_cast<int>(std::size(switches)));

        mdlMain::SetMode(WindowMode::Start);
        lockGroup(0);
        QTest::qWait(300);
        EXPECT_EQ(window.lblLO->text(), QStringLiteral("RU")) << "followed with no password panel shown";
    }
    XCloseDisplay(other);
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}), 0);
}

} // namespace

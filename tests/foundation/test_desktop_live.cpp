// Run against a real X server by tests/e2e/test_x11_input.sh; skipped on the offscreen platform.
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test drives a real X server through xdotool and setxkbmap and polls up to 5000 ms for each
// effect, since key, button, focus and layout changes reach the program asynchronously.
class DesktopLive : public ::testing::Test {
protected:
    // GTEST_SKIP skips only the test body; gtest still calls TearDown afterwards, so TearDown
    // repeats the platform check.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform";
    }

    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        // Releases whatever a test may hold and restores the single us layout, so a test that
        // fails midway leaves no held key, held button or second layout to the next one.
        run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("q")});
        run({QStringLiteral("xdotool"), QStringLiteral("mouseup"), QStringLiteral("1")});
        run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us")});
    }

    // ASSERT_EQ in a void helper returns only from the helper, so the calling test goes on after a
    // failed command; a program that cannot start also gives a nonzero result.
    static void run(QStringList command)
    {
        const QString program = command.takeFirst();
        ASSERT_EQ(QProcess::execute(program, command), 0) << program.toStdString();
    }

    // Built in the constructor, before SetUp, so it exists for skipped tests too.
    api::ScopedDesktopState real{api::DesktopState::createReal()};
};

TEST_F(DesktopLive, ShiftAndALetterHeldAreSeen)
{
    EXPECT_FALSE(api::IsShiftDown());
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("shift")});
    EXPECT_TRUE(QTest::qWaitFor([] { return api::IsShiftDown(); }, 5000));
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("q")});
    // While q is held KeyPressed(0) is expected to report 81; listing 81 in the third argument
    // makes the same call report the held shift as 16 instead.
    EXPECT_TRUE(QTest::qWaitFor([] { return api::KeyPressed(0) == 81; }, 5000));
    EXPECT_EQ(api::KeyPressed(0, false, {81}), 16);
    EXPECT_EQ(api::KeyPressed(81), -32768);
    run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("q")});
    EXPECT_TRUE(QTest::qWaitFor([] { return !api::IsShiftDown() && api::KeyPressed(0) == 0; }, 5000));
}

TEST_F(DesktopLive, SimulateClickReleasesTheHeldPrimaryButton)
{
    run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5"),
         QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([] { return api::IsKeyDown(1); }, 5000));
    // With the second argument false the held button is not reported as 1, with true it is.
    EXPECT_FALSE(api::KeyPressed(0, false) == 1);
    EXPECT_EQ(api::KeyPressed(0, true), 1);
    api::SimulateClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return !api::IsKeyDown(1); }, 5000));
}

TEST_F(DesktopLive, SwitchingCyclesThroughTheLayouts)
{
    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,ru")});
    // LoadKeyboardLayouts reads the layouts the input side currently sees, so the test waits until
    // both layouts of us,ru are visible.
    ASSERT_TRUE(QTest::qWaitFor([] { return api::desktop().input->layoutCount() == 2; }, 5000));
    api::LoadKeyboardLayouts();
    // Layouts are numbered from 1; the two switches cycle EN, RU and back to EN.
    EXPECT_EQ(api::KeyboardLayouts(), (QList<int>{1, 2}));
    EXPECT_EQ(api::GetLayoutLanguage(), QStringLiteral("EN"));
    api::SwitchKeyboardLayout();
    EXPECT_TRUE(QTest::qWaitFor([] { return api::GetLayoutLanguage() == QLatin1String("RU"); }, 5000));
    api::SwitchKeyboardLayout();
    EXPECT_TRUE(QTest::qWaitFor([] { return api::GetLayoutLanguage() == QLatin1String("EN"); }, 5000));

    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us")});
    ASSERT_TRUE(QTest::qWaitFor([] { return api::desktop().input->layoutCount() == 1; }, 5000));
    api::LoadKeyboardLayouts();
    EXPECT_EQ(api::GetLayoutIndex(), 1);
}

TEST_F(DesktopLive, ForceForegroundActivatesTheWindowAndTheProgramIsInFront)
{
    QLineEdit first;
    QLineEdit second;
    first.show();
    second.show();
    api::ForceForeground(&second);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_TRUE(api::IsAppForeground());
    api::ForceForeground(&first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, 5000));
    // The active window the input side reports must be the first window's native id, so Qt and the
    // X server agree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return api::desktop().input->activeWindow() == quint64(first.winId()); }, 5000));
    EXPECT_EQ(api::GetForeignCursor(), 0);
}

// The window manager's state list of a window, as xprop prints it.
QString windowManagerState(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                         QStringLiteral("_NET_WM_STATE")});
    // A timeout gives an empty string, so the caller's contains check just fails and qWaitFor
    // polls again.
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

TEST_F(DesktopLive, TopMostReachesTheWindowManager)
{
    QLineEdit window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    api::SetTopMost(&window, true, true);
    // The streamed message runs xprop once more to show the state actually seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowManagerState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")); },
                                5000))
        << windowManagerState(window).toStdString();
    EXPECT_TRUE(window.isVisible());
    api::SetTopMost(&window, false, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windowManagerState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")); },
                                5000));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DesktopLive, PlacementDoesNotCreepByTheFrameAcrossRestarts)
{
    const mdlINI::StoreGuard installed;
    SettingsStore &store = *installed;
    // "Windows" followed by the object name given to the form below.
    const QString prefix = QStringLiteral("WindowsfrmCreep.");
    const QStringList saved{QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("400"), QStringLiteral("480")};
    const QStringList keys{QStringLiteral("0.Left"), QStringLiteral("0.Top"), QStringLiteral("0.Right"),
                           QStringLiteral("0.Bottom")};
    store.settings().set(prefix + QStringLiteral("0.Set"), 1);
    for (qsizetype i = 0; i < keys.size(); ++i)
        store.settings().set(prefix + keys[i], saved[i]);

    // Restore then save three times: a round that saved other values than it restored would move
    // the next round's start, so the form would creep.
    for (int start = 0; start < 3; ++start) {
        QWidget form;
        form.setObjectName(QStringLiteral("frmCreep"));
        api::RestoreFormPosition(&form, true, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The window manager's frame arrives later than the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() != form.geometry(); }, 5000));
        // The saved Left and Top place the outer frame at 100,80, while the client size is 400 −
        // 100 = 300 by 480 − 80 = 400.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == QPoint(100, 80); }, 5000))
            << "start " << start << ": " << form.frameGeometry().x() << "," << form.frameGeometry().y();
        EXPECT_EQ(form.size(), QSize(300, 400));
        api::SaveFormPosition(&form);
        for (qsizetype i = 0; i < keys.size(); ++i)
            EXPECT_EQ(store.settings().text(prefix + keys[i]), saved[i]) << "start " << start;
    }
}

} // namespace

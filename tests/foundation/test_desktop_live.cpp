// Run against a real X server by tests/e2e/test_x11_input.sh; skipped on the offscreen platform.
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DesktopLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform";
    }

    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("q")});
        run({QStringLiteral("xdotool"), QStringLiteral("mouseup"), QStringLiteral("1")});
        run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us")});
    }

    static void run(QStringList command)
    {
        const QString program = command.takeFirst();
        ASSERT_EQ(QProcess::execute(program, command), 0) << program.toStdString();
    }

    api::ScopedDesktopState real{api::DesktopState::createReal()};
};

TEST_F(DesktopLive, ShiftAndALetterHeldAreSeen)
{
    EXPECT_FALSE(api::IsShiftDown());
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("shift")});
    EXPECT_TRUE(QTest::qWaitFor([] { return api::IsShiftDown(); }, 5000));
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("q")});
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
    EXPECT_FALSE(api::KeyPressed(0, false) == 1);
    EXPECT_EQ(api::KeyPressed(0, true), 1);
    api::SimulateClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return !api::IsKeyDown(1); }, 5000));
}

TEST_F(DesktopLive, SwitchingCyclesThroughTheLayouts)
{
    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,ru")});
    ASSERT_TRUE(QTest::qWaitFor([] { return api::desktop().input->layoutCount() == 2; }, 5000));
    api::LoadKeyboardLayouts();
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

} // namespace

#include "platform/X11Input.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// On the offscreen platform (every unit test run) there is no X server to read or drive.
TEST(X11InputWithoutDisplay, ReportsNothingAndDoesNothing)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs on a platform without an X display";
    X11Input input;
    EXPECT_FALSE(input.hasDisplay());
    for (int vk = 0; vk <= 255; ++vk)
        EXPECT_FALSE(input.isKeyDown(vk)) << vk;
    EXPECT_TRUE(input.keycodesFor(65).isEmpty());
    EXPECT_FALSE(input.sendKey(65, true));
    EXPECT_FALSE(input.sendButton(1, false));
    EXPECT_EQ(input.layoutCount(), 1);
    EXPECT_EQ(input.currentLayout(), 0);
    EXPECT_FALSE(input.selectLayout(0));
    EXPECT_TRUE(input.layoutCodes().isEmpty());
    EXPECT_EQ(input.activeWindow(), 0U);
    EXPECT_FALSE(input.requestActivation(42));
    EXPECT_TRUE(input.cursorName().isEmpty());
    QCursor::setPos(31, 47);
    EXPECT_EQ(input.pointerPosition(), QCursor::pos());
}

TEST(X11InputWithoutDisplay, UnreachableDisplayIsNoDisplay)
{
    X11Input input(QByteArrayLiteral(":4095"));
    EXPECT_FALSE(input.hasDisplay());
    EXPECT_FALSE(input.isKeyDown(16));
    EXPECT_EQ(input.layoutCount(), 1);
}

} // namespace

#include "app/AppContext.h"
#include "app/CopyStackController.h"
#include "foundation/api_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <common/TestSupport.h>
#include <gtest/gtest.h>

namespace {

constexpr int VkControl = 17;

// Runs under X11 without a window manager while the stand-in editor holds the keyboard at the
// top-left corner of the screen and writes what it receives to STANDIN_OUT
// (tests/e2e/test_copy_stack.sh).
TEST(CopyStackLive, CtrlClicksPasteTheQueuedValuesInOrderIntoAnotherProgram)
{
    const QString out = qEnvironmentVariable("STANDIN_OUT");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || out.isEmpty())
        GTEST_SKIP() << "needs X11 and the stand-in editor";
    const AppContextGuard ctx;
    api::ScopedDesktopState scope(api::DesktopState::createReal());
    DesktopInput &input = *api::desktop().input;

    // The main window lies far from the stand-in's.
    QWidget mainWindow;
    mainWindow.setGeometry(900, 700, 200, 200);
    mainWindow.show();
    TestSupport::waitUntil([] { return false; }, 300);

    CopyStackController stack(std::make_unique<SystemCopyStackDesktop>(&mainWindow));
    stack.AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    stack.AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    ASSERT_TRUE(stack.monitorRunning());

    QCursor::setPos(200, 200);
    ASSERT_TRUE(input.sendKey(VkControl, true));
    for (const qsizetype left : {1, 0}) {
        TestSupport::waitUntil([] { return false; }, 200);
        ASSERT_TRUE(input.sendButton(1, true));
        TestSupport::waitUntil([] { return false; }, 150);
        ASSERT_TRUE(input.sendButton(1, false));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return stack.items().size() == left; }, 3000)) << left;
    }
    ASSERT_TRUE(input.sendKey(VkControl, false));
    EXPECT_FALSE(stack.monitorRunning());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(out); }, 15000));
    EXPECT_EQ(QString::fromUtf8(TestSupport::readAll(out)), QStringLiteral("alices3cret"));
    // The last pasted value leaves the clipboard once the stack has ended.
    EXPECT_TRUE(TestSupport::waitUntil([] { return QGuiApplication::clipboard()->text().isEmpty(); },
                                       CopyStackController::ClipboardGraceMs + 2000));
}

// Without a window manager a click gives no program the keyboard: a Ctrl+click beside the
// program's own focused window pastes nothing into the program and keeps the value queued.
TEST(CopyStackLive, CtrlClickThatLeavesTheKeyboardWithTheProgramPastesNothing)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs X11";
    const AppContextGuard ctx;
    api::ScopedDesktopState scope(api::DesktopState::createReal());
    DesktopInput &input = *api::desktop().input;

    QWidget mainWindow;
    mainWindow.setGeometry(900, 700, 200, 200);
    auto *box = new QLineEdit(&mainWindow);
    (new QVBoxLayout(&mainWindow))->addWidget(box);
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &mainWindow; }, 5000));
    box->setFocus();

    CopyStackController stack(std::make_unique<SystemCopyStackDesktop>(&mainWindow));
    stack.AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    QCursor::setPos(300, 600);
    ASSERT_TRUE(input.sendKey(VkControl, true));
    TestSupport::waitUntil([] { return false; }, 200);
    ASSERT_TRUE(input.sendButton(1, true));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return stack.monitorState().CopyStackButtonDown; }, 3000));
    ASSERT_TRUE(input.sendButton(1, false));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !stack.monitorState().CopyStackButtonDown; }, 3000));
    ASSERT_TRUE(input.sendKey(VkControl, false));
    // Keys a paste sent would have arrived by now.
    TestSupport::waitUntil([] { return false; }, 300);

    EXPECT_EQ(box->text(), QString());
    ASSERT_EQ(stack.items().size(), 1);
    EXPECT_EQ(stack.items().first().Value, QStringLiteral("s3cret"));
    EXPECT_TRUE(stack.monitorRunning());
    stack.ResetCopyStack();
}

} // namespace

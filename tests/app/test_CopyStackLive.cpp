#include "app/CopyStackController.h"
#include "foundation/api_desktop.h"

#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <common/TestSupport.h>
#include <gtest/gtest.h>

namespace {

constexpr int VkControl = 17;

// Runs under X11 without a window manager, with KORVANLET_STANDIN naming the stand-in editor and
// STANDIN_OUT the file it writes what it received to (tests/e2e/test_copy_stack.sh).
TEST(CopyStackLive, CtrlClicksPasteTheQueuedValuesInOrderIntoAnotherProgram)
{
    const QString out = qEnvironmentVariable("STANDIN_OUT");
    const QString standin = qEnvironmentVariable("KORVANLET_STANDIN");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || out.isEmpty() || standin.isEmpty())
        GTEST_SKIP() << "needs X11 and the stand-in editor";
    api::ScopedDesktopState scope(api::DesktopState::createReal());
    DesktopInput &input = *api::desktop().input;

    // The stand-in's window opens at the top-left corner; the main window is far from it.
    QProcess editor;
    editor.start(QStringLiteral("python3"), {standin});
    ASSERT_TRUE(editor.waitForStarted());
    QWidget mainWindow;
    mainWindow.setGeometry(900, 700, 200, 200);
    mainWindow.show();
    TestSupport::waitUntil([] { return false; }, 1500);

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
    editor.waitForFinished(5000);
}

} // namespace

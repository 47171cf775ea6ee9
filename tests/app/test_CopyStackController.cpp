/*
 * Drives CopyStackController through a fake desktop that records every desktop action as one log
 * line, so tests can check the order of clipboard writes, waits and synthetic keys. The fixture
 * gives the fake to the controller and keeps a raw pointer to steer its input. Each test then
 * calls the monitor tick by hand with prepared input to play a click, a drag or Escape. The tests
 * cover collecting values, paste order, clearing the clipboard, reentrant ticks, resets during a
 * paste and destruction.
 */
#include "app/CopyStackController.h"
#include "foundation/api_windows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records what the stack does to the desktop, in order.
class FakeCopyStackDesktop final : public CopyStackDesktop {
public:
    // The input returned by sample on the next tick; tests set its fields before calling
    // tmrCopyStack_Timer.
    mdlCopyStack::MonitorInput input;
    QStringList log;
    QStringList windowRows;
    bool windowShown = false;
    QString clipboard;
    // Set by every put and read by clipboardHolds; a test clears it to play another program taking
    // the clipboard.
    bool clipboardOurs = false;
    QStringList pasted; // the clipboard's text at each paste key
    // Run inside each wait, where a real desktop lets events run, so a test can reenter the
    // controller in the middle of a paste.
    std::function<void()> duringWait;
    // The fixture's pointer to the fake dies with the controller, so a clear made by its
    // destructor shows only in this outside list.
    QStringList *outlives = nullptr; // a log that outlives the desktop

    mdlCopyStack::MonitorInput sample() const override { return input; }
    void showWindow(const QStringList &rows) override
    {
        windowRows = rows;
        windowShown = true;
    }
    void moveWindow(QPoint corner) override { log.append(QStringLiteral("move %1,%2").arg(corner.x()).arg(corner.y())); }
    void hideWindow() override { windowShown = false; }
    void refreshIcons() override { log.append(QStringLiteral("icons")); }
    void putOnClipboard(const QString &text, bool hidden) override
    {
        clipboard = text;
        clipboardOurs = true;
        log.append((hidden ? QStringLiteral("hidden clipboard ") : QStringLiteral("clipboard ")) + text);
    }
    bool clipboardHolds(const QString &text) const override { return clipboardOurs && clipboard == text; }
    void clearClipboard() override
    {
        clipboard.clear();
        log.append(QStringLiteral("clear"));
        if (outlives != nullptr)
            outlives->append(QStringLiteral("clear"));
    }
    void wait(double seconds) override
    {
        log.append(QStringLiteral("wait %1").arg(seconds));
        if (duringWait)
            duringWait();
    }
    void sendKey(int virtualKey, bool press) override
    {
        log.append(QStringLiteral("key %1 %2").arg(virtualKey).arg(press ? "down" : "up"));
        // A paste is recorded at the key-down of V (86) or Insert (45) with the clipboard's text
        // at that moment, so a value put afterwards would not be seen.
        if (press && (virtualKey == mdlCopyStack::VkV || virtualKey == mdlCopyStack::VkInsert))
            pasted.append(clipboard);
    }
};

class CopyStackTest : public ::testing::Test {
protected:
    CopyStackTest()
    {
        auto owned = std::make_unique<FakeCopyStackDesktop>();
        // The controller owns the fake, and this raw pointer stays valid only until stack is
        // reset.
        desktop = owned.get();
        stack = std::make_unique<CopyStackController>(std::move(owned));
    }

    // A press and release at the pointer with Ctrl held at the release.
    void ctrlClick()
    {
        // Two ticks with the button down, then one tick with it up; Ctrl is set only for that
        // release tick.
        desktop->input.primary = true;
        stack->tmrCopyStack_Timer();
        stack->tmrCopyStack_Timer();
        desktop->input.primary = false;
        desktop->input.ctrl = true;
        stack->tmrCopyStack_Timer();
        desktop->input.ctrl = false;
    }

    FakeCopyStackDesktop *desktop = nullptr;
    std::unique_ptr<CopyStackController> stack;
};

TEST_F(CopyStackTest, CollectingShowsRowsAtThePointerAndStartsTheMonitor)
{
    desktop->input.pointer = QPoint(40, 60);
    EXPECT_TRUE(stack->isEmpty());
    stack->AddCopyStackItem(3, QStringLiteral("login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(3, QStringLiteral("password"), QStringLiteral("s3cret"));
    EXPECT_FALSE(stack->isEmpty());
    EXPECT_TRUE(stack->monitorRunning());
    EXPECT_TRUE(desktop->windowShown);
    EXPECT_EQ(desktop->windowRows, (QStringList{QStringLiteral("Login"), QStringLiteral("Password")}));
    EXPECT_EQ(desktop->log.last(), QStringLiteral("icons"));
    // The window is placed relative to the pointer: with the pointer at (40,60) the log shows a
    // move to (32,80), an offset of -8 and +20.
    EXPECT_TRUE(desktop->log.contains(QStringLiteral("move 32,80")));

    // Taking the only other value off again leaves one row; taking the last ends the stack.
    stack->AddCopyStackItem(3, QStringLiteral("Login"), QStringLiteral("alice"));
    // Adding "Login" with a value already queued took that row away, although it had been added as
    // "login" and shown capitalised.
    EXPECT_EQ(desktop->windowRows, (QStringList{QStringLiteral("Password")}));
    stack->AddCopyStackItem(3, QStringLiteral("Password"), QStringLiteral("s3cret"));
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(desktop->windowShown);
    EXPECT_FALSE(stack->monitorRunning());
}

TEST_F(CopyStackTest, PastesInQueueOrderThenEndsAndClearsTheClipboard)
{
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    // Clearing the log drops the steps of adding, so the search below finds the first paste's
    // wait.
    desktop->log.clear();
    ctrlClick();
    EXPECT_EQ(desktop->pasted, QStringList{QStringLiteral("alice")});
    // Clipboard first, the wait of a click, V with the user's Ctrl, then its release.
    const QStringList paste = {QStringLiteral("wait 0"), QStringLiteral("clipboard alice"), QStringLiteral("wait 0.03"),
                               QStringLiteral("key 86 down"), QStringLiteral("wait 0.03"), QStringLiteral("key 86 up"),
                               QStringLiteral("wait 0.01")};
    // The paste is found by its first entry, because the tick may log other lines before it.
    const qsizetype at = desktop->log.indexOf(paste.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(desktop->log.mid(at, paste.size()), paste);
    EXPECT_EQ(desktop->windowRows, QStringList{QStringLiteral("Password")});

    ctrlClick();
    EXPECT_EQ(desktop->pasted, (QStringList{QStringLiteral("alice"), QStringLiteral("s3cret")}));
    // The value of a masked field goes to the clipboard as a hidden one, taken off at the lock.
    EXPECT_TRUE(desktop->log.contains(QStringLiteral("hidden clipboard s3cret")));
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(desktop->windowShown);
    EXPECT_FALSE(stack->monitorRunning());
    // The last value stays a moment for the program pasted into, then leaves the clipboard.
    EXPECT_EQ(desktop->clipboard, QStringLiteral("s3cret"));
    // The clear is deferred to tmrClearClipboard_Timer, which is called directly here instead of
    // waiting for the timer.
    EXPECT_TRUE(stack->clipboardClearPending());
    stack->tmrClearClipboard_Timer();
    EXPECT_TRUE(desktop->clipboard.isEmpty());
}

TEST_F(CopyStackTest, AClipboardTakenByAnotherProgramIsLeftAlone)
{
    stack->AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    ctrlClick();
    ASSERT_TRUE(stack->isEmpty());
    // This plays another program taking the clipboard: clipboardHolds now fails, and the deferred
    // clear must leave the text and log no clear.
    desktop->clipboardOurs = false;
    stack->tmrClearClipboard_Timer();
    EXPECT_EQ(desktop->clipboard, QStringLiteral("s3cret"));
    EXPECT_FALSE(desktop->log.contains(QStringLiteral("clear")));
}

TEST_F(CopyStackTest, EndingWithoutAPasteLeavesTheClipboard)
{
    stack->AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    // Escape at the next tick ends the stack with nothing pasted, so no clipboard clear is
    // scheduled.
    desktop->input.escape = true;
    stack->tmrCopyStack_Timer();
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(desktop->windowShown);
    EXPECT_FALSE(stack->clipboardClearPending());
}

TEST_F(CopyStackTest, ATickDuringAPasteDoesNotPasteAgain)
{
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    // The timer fires while the paste lets events run, the release still under way.
    int reentered = 0;
    // Every wait reenters the tick while ctrlClick's input still shows the release; a reentrant
    // tick must not paste "alice" again, and one item must stay.
    desktop->duringWait = [&] {
        ++reentered;
        stack->tmrCopyStack_Timer();
    };
    ctrlClick();
    EXPECT_GT(reentered, 0);
    EXPECT_EQ(desktop->pasted, QStringList{QStringLiteral("alice")});
    EXPECT_EQ(stack->items().size(), 1);
}

TEST_F(CopyStackTest, AResetDuringAPasteRemovesNothingNewerAfterIt)
{
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    bool once = true;
    // Only the first wait resets the stack and adds a new value; when the paste finishes, the
    // newer "1234" must stay rather than be removed as the pasted item.
    desktop->duringWait = [&] {
        if (!once)
            return;
        once = false;
        // The user ends this stack and starts another from the window meanwhile.
        stack->ResetCopyStack();
        stack->AddCopyStackItem(2, QStringLiteral("Pin"), QStringLiteral("1234"));
    };
    ctrlClick();
    ASSERT_EQ(stack->items().size(), 1);
    EXPECT_EQ(stack->items().first().Value, QStringLiteral("1234"));
}

TEST_F(CopyStackTest, ShiftInsertWithoutCtrlAndAQuickDrag)
{
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    desktop->input.pointer = QPoint(100, 10);
    // Press at (100,10), an I-beam reported from the second tick, then release 50 pixels to the
    // right: a drag over text without Ctrl, pasted with Shift+Insert.
    desktop->input.primary = true;
    stack->tmrCopyStack_Timer();
    desktop->input.foreignCursor = api::ForeignCursorIBeam;
    stack->tmrCopyStack_Timer();
    desktop->input.primary = false;
    desktop->input.pointer = QPoint(150, 10);
    desktop->log.clear();
    stack->tmrCopyStack_Timer();
    EXPECT_EQ(desktop->log.filter(QStringLiteral("key")),
              (QStringList{QStringLiteral("key 16 down"), QStringLiteral("key 45 down"), QStringLiteral("key 45 up"),
                           QStringLiteral("key 16 up")}));
    // A drag waits the shorter time between the clipboard and the keys.
    const qsizetype at = desktop->log.indexOf(QStringLiteral("clipboard alice"));
    ASSERT_GE(at, 0);
    // A drag waits 0.01 s here, against 0.03 s after a click in the queue-order test.
    EXPECT_EQ(desktop->log.value(at + 1), QStringLiteral("wait 0.01"));
    EXPECT_EQ(desktop->pasted, QStringList{QStringLiteral("alice")});
}

TEST_F(CopyStackTest, DestroyingTheStackClearsTheLastPastedValue)
{
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(1, QStringLiteral("Password"), QStringLiteral("s3cret"));
    ctrlClick();
    QStringList afterwards;
    // Set only after the paste, so only the clear made by the destructor lands in afterwards.
    desktop->outlives = &afterwards;
    stack.reset();
    EXPECT_EQ(afterwards, QStringList{QStringLiteral("clear")});
}

} // namespace

/*
 * Tests the copy stack: how adding an item numbers equal captions or takes a repeated entry off,
 * and how each MonitorTick turns a snapshot of keys, buttons, pointer and foreground into a reset,
 * a window move or a paste. They also test the key sequences and waits used for pasting. Each case
 * starts from a fresh stack or MonitorState, then drives it tick by tick, and checks the state
 * fields the tick leaves behind between calls.
 */
#include "foundation/api_windows.h"
#include "tools/mdlCopyStack.h"

#include <gtest/gtest.h>

using namespace mdlCopyStack;

namespace {

// Maps each item through RowCaption, so one EXPECT_EQ compares the captions of the whole stack in
// order.
QStringList rows(const QList<clsCopyStackItem> &stack)
{
    QStringList texts;
    for (const clsCopyStackItem &item : stack)
        texts.append(RowCaption(item));
    return texts;
}

} // namespace

TEST(CopyStackQueue, EqualCaptionsAreNumberedAndARepeatedValueLeaves)
{
    QList<clsCopyStackItem> stack;
    EXPECT_EQ(AddItem(stack, 4, QStringLiteral("Login"), QStringLiteral("alice")), AddResult::Added);
    EXPECT_EQ(AddItem(stack, 4, QStringLiteral("password"), QStringLiteral("one")), AddResult::Added);
    // RowCaption raises the caption's first letter, so "password" is shown as "Password".
    EXPECT_EQ(rows(stack), (QStringList{QStringLiteral("Login"), QStringLiteral("Password")}));
    EXPECT_EQ(AddItem(stack, 5, QStringLiteral("Password"), QStringLiteral("two")), AddResult::Added);
    // Captions are compared without case, and once a second "Password" arrives both are numbered
    // in the order they arrived.
    EXPECT_EQ(rows(stack),
              (QStringList{QStringLiteral("Login"), QStringLiteral("Password (1)"), QStringLiteral("Password (2)")}));
    EXPECT_EQ(stack.last().id, 5);

    // The same caption in other case with the same value takes it off; a value differing in case
    // is another value.
    EXPECT_EQ(AddItem(stack, 4, QStringLiteral("PASSWORD"), QStringLiteral("one")), AddResult::Removed);
    EXPECT_EQ(stack.size(), 2);
    // "login" matches "Login", but "ALICE" is not "alice", so this is a new entry.
    EXPECT_EQ(AddItem(stack, 4, QStringLiteral("login"), QStringLiteral("ALICE")), AddResult::Added);
    EXPECT_EQ(stack.size(), 3);
}

TEST(CopyStackQueue, FirstOfTwoEqualCaptionsIsNumberedOnlyWhenTheSecondArrives)
{
    QList<clsCopyStackItem> stack;
    AddItem(stack, 1, QStringLiteral("Password"), QStringLiteral("a"));
    AddItem(stack, 1, QStringLiteral("Login"), QStringLiteral("b"));
    // A caption that no other item shares keeps n at 0.
    EXPECT_EQ(stack.first().n, 0);
    AddItem(stack, 1, QStringLiteral("Password"), QStringLiteral("c"));
    EXPECT_EQ(rows(stack),
              (QStringList{QStringLiteral("Password (1)"), QStringLiteral("Login"), QStringLiteral("Password (2)")}));
}

TEST(CopyStackMonitor, ResetsOnEmptyStackEscapeOrSecondaryButton)
{
    struct Case {
        bool empty;
        bool escape;
        bool secondary;
        bool reset;
    };
    // Any one of an empty stack, Escape or the secondary button resets by itself, and with none of
    // them there is no reset.
    for (const Case &c : {Case{true, false, false, true}, Case{false, true, false, true}, Case{false, false, true, true},
                          Case{false, false, false, false}}) {
        MonitorState state;
        MonitorInput input;
        input.escape = c.escape;
        input.secondary = c.secondary;
        EXPECT_EQ(MonitorTick(state, c.empty, input).reset, c.reset) << c.empty << c.escape << c.secondary;
    }
}

TEST(CopyStackMonitor, WindowFollowsThePointerOnlyWhileTheButtonIsUp)
{
    MonitorState state;
    MonitorInput input;
    input.pointer = QPoint(300, 200);
    // The window corner lies 8 px left of and 20 px below the pointer: (300, 200) gives (292,
    // 220).
    EXPECT_EQ(MonitorTick(state, false, input).moveTo, QPoint(292, 220));
    input.primary = true;
    // While the primary button is held, the window stays where it is.
    EXPECT_FALSE(MonitorTick(state, false, input).moveTo.has_value());
}

// Press at x 100, hold (the foreground's cursor is sampled once), release at releaseX; own: the
// program still has the keyboard at the release.
struct ClickCase {
    const char *name;
    int cursor;
    bool ctrl;
    bool overMain;
    int releaseX;
    MonitorStep expected;
    bool own = false;
};

TEST(CopyStackMonitor, ReleasePastesByCursorCtrlPlaceAndDrag)
{
    const std::optional<QPoint> none;
    // Builds the corner that a release at (x, 50) should move the window to.
    const auto moved = [](int x) { return std::optional<QPoint>(WindowCorner(QPoint(x, 50))); };
    // The press is at x 100: a release at 121 is 21 px away and counts as a drag, while 80 is 20
    // px away and still counts as a click.
    const ClickCase cases[] = {
        {"text field, click", api::ForeignCursorIBeam, false, false, 110, {false, moved(110), true, false, false}},
        {"text field, drag", api::ForeignCursorIBeam, false, false, 121, {false, moved(121), true, true, false}},
        {"20 px is a click", api::ForeignCursorIBeam, false, false, 80, {false, moved(80), true, false, false}},
        {"arrow, no Ctrl", api::ForeignCursorOther, false, false, 100, {false, moved(100), false, false, false}},
        {"arrow with Ctrl", api::ForeignCursorOther, true, false, 100, {false, moved(100), true, false, true}},
        {"no foreground known, Ctrl", 0, true, false, 100, {false, moved(100), true, false, true}},
        // A click that left the keyboard with the program would paste the value into itself.
        {"keyboard still ours, Ctrl", 0, true, false, 100, {false, moved(100), false, false, false}, true},
        {"keyboard still ours, drag", api::ForeignCursorIBeam, true, false, 130, {false, moved(130), false, false, false}, true},
        {"over the main window", api::ForeignCursorIBeam, true, true, 100, {false, moved(100), false, false, false}},
    };
    for (const ClickCase &c : cases) {
        MonitorState state;
        MonitorInput input;
        input.pointer = QPoint(100, 50);
        input.primary = true;
        input.foreignCursor = c.cursor;
        // The first tick with the button down records the press x but neither moves the window nor
        // samples the cursor.
        EXPECT_EQ(MonitorTick(state, false, input).moveTo, none) << c.name;
        EXPECT_EQ(state.CopyStackPressX, 100) << c.name;
        EXPECT_EQ(state.CopyStackPressCursor, 0) << c.name; // taken only while held
        (void)MonitorTick(state, false, input);
        // The second held tick records the foreground's cursor.
        EXPECT_EQ(state.CopyStackPressCursor, c.cursor) << c.name;
        // A later shape during the same press does not replace the first one seen.
        input.foreignCursor = api::ForeignCursorOther + 5;
        (void)MonitorTick(state, false, input);
        input.primary = false;
        input.ctrl = c.ctrl;
        input.overMainWindow = c.overMain;
        input.ownForeground = c.own;
        input.pointer = QPoint(c.releaseX, 50);
        // MonitorStep is compared whole, so the reset, the move, the paste and the two remaining
        // flags must all match.
        EXPECT_EQ(MonitorTick(state, false, input), c.expected) << c.name;
        EXPECT_FALSE(state.CopyStackButtonDown) << c.name;
        // The sampled cursor outlives the release only when the release is over the main window.
        EXPECT_EQ(state.CopyStackPressCursor, c.overMain ? c.cursor : 0) << c.name;
        // The release is taken once.
        EXPECT_FALSE(MonitorTick(state, false, input).paste) << c.name;
    }
}

TEST(CopyStackMonitor, PasteKeysAreCtrlVOrShiftInsert)
{
    // With true only V is pressed, and no Ctrl press is sent.
    EXPECT_EQ(PressKeys(true), (QList<KeyEvent>{{VkV, true}}));
    EXPECT_EQ(ReleaseKeys(true), (QList<KeyEvent>{{VkV, false}}));
    EXPECT_EQ(PressKeys(false), (QList<KeyEvent>{{VkShift, true}, {VkInsert, true}}));
    // Keys are released in the reverse order of their presses: Insert first, then Shift.
    EXPECT_EQ(ReleaseKeys(false), (QList<KeyEvent>{{VkInsert, false}, {VkShift, false}}));
    // The Ctrl+V path waits 0.01 and the Shift+Insert path 0.03.
    EXPECT_DOUBLE_EQ(PasteWait(true), 0.01);
    EXPECT_DOUBLE_EQ(PasteWait(false), 0.03);
}

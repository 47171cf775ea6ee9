#include "tools/clsSlide.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <optional>

namespace {

const QSize Screen(1920, 1080);
constexpr int Width = 275;
constexpr int Height = 500;

// A normally shown window of the test size with its top-left corner at (left, top).
SlideInput windowAt(int left, int top, QPoint cursor = QPoint(900, 500))
{
    SlideInput input = SlideInput::fromFrame(QRect(left, top, Width, Height));
    input.shownNormally = true;
    input.screen = Screen;
    input.cursor = cursor;
    input.appForeground = false;
    input.foreground = 77;
    return input;
}

// Ticks 10 ms apart, each starting where the last move put the window; the left or top
// positions of the moves until the window rests.
QList<int> slideUntilRest(clsSlide &slide, SlideInput input, double &now, bool horizontal = true)
{
    QList<int> positions;
    for (int tick = 0; tick < 100; ++tick) {
        now += 0.01;
        const SlideActions actions = slide.Tmr(input, now);
        if (!actions.moveTo)
            break;
        const QPoint to = *actions.moveTo;
        positions.append(horizontal ? to.x() : to.y());
        input = windowAt(to.x(), to.y(), input.cursor);
    }
    return positions;
}

TEST(SlideEdges, EnabledWhenTheWindowTouchesOrCrossesAnEdge)
{
    struct Case {
        QRect frame;
        bool enabled;
    };
    for (const Case &c : {Case{QRect(100, 100, Width, Height), false}, Case{QRect(0, 100, Width, Height), false},
                          Case{QRect(-1, 100, Width, Height), true}, Case{QRect(100, 1, Width, Height), false},
                          Case{QRect(100, 0, Width, Height), true},
                          Case{QRect(1920 - Width, 100, Width, Height), false},
                          Case{QRect(1921 - Width, 100, Width, Height), true},
                          Case{QRect(100, 1081 - Height, Width, Height), true}}) {
        const SlideInput in = SlideInput::fromFrame(c.frame);
        EXPECT_EQ(clsSlide::IsEnabled(in.left, in.top, in.right, in.bottom, Screen), c.enabled)
            << c.frame.x() << "," << c.frame.y();
    }
}

TEST(SlideSteps, OutFromTheLeftEdgeByAThirdOfTheRemainingWay)
{
    clsSlide slide;
    slide.SlideUp();
    double now = 100;
    EXPECT_EQ(slideUntilRest(slide, windowAt(-300, 100), now),
              (QList<int>{-200, -133, -89, -59, -39, -26, -17, -11, -7, -5, -3, -2, -1}));
    EXPECT_TRUE(slide.Opened);
    EXPECT_TRUE(slide.enabled);
}

TEST(SlideSteps, EverySideRestsSixPixelsInOrOnePixelOut)
{
    struct Case {
        const char *name;
        QPoint start;
        bool out;
        bool horizontal;
        int rest;
    };
    const Case cases[] = {
        {"left, in", {-1, 100}, false, true, 6 - Width},
        {"left, in from beyond", {-300, 100}, false, true, 6 - Width},
        {"left, in from just beyond", {4 - Width, 100}, false, true, 6 - Width},
        {"right, in from beyond", {1918, 100}, false, true, 1920 - 6},
        {"top, in from beyond", {100, -498}, false, false, 6 - Height},
        {"bottom, in from beyond", {100, 1079}, false, false, 1080 - 6},
        {"right, out", {1800, 100}, true, true, 1921 - Width},
        {"right, in", {1921 - Width, 100}, false, true, 1920 - 6},
        {"top, out", {100, -400}, true, false, -1},
        {"top, in", {100, 0}, false, false, 6 - Height},
        {"bottom, in", {100, 1081 - Height}, false, false, 1080 - 6},
        {"bottom, out", {100, 1074}, true, false, 1081 - Height},
    };
    for (const Case &c : cases) {
        clsSlide slide;
        if (c.out)
            slide.SlideUp();
        double now = 100;
        const QList<int> positions = slideUntilRest(slide, windowAt(c.start.x(), c.start.y()), now, c.horizontal);
        ASSERT_FALSE(positions.isEmpty()) << c.name;
        EXPECT_EQ(positions.last(), c.rest) << c.name;
        EXPECT_TRUE(std::is_sorted(positions.cbegin(), positions.cend())
                    || std::is_sorted(positions.crbegin(), positions.crend()))
            << c.name;
    }
}

TEST(SlideSteps, AWindowOffNoEdgeOrNotShownNormallyNeverMoves)
{
    clsSlide slide;
    slide.SlideUp();
    EXPECT_FALSE(slide.Tmr(windowAt(100, 100), 1).moveTo);
    EXPECT_FALSE(slide.enabled);
    SlideInput minimised = windowAt(-300, 100);
    minimised.shownNormally = false;
    EXPECT_FALSE(slide.Tmr(minimised, 2).moveTo);
    EXPECT_FALSE(slide.enabled);
}

// A window parked at the left edge: its right edge at x = 6.
SlideInput parkedLeft(QPoint cursor)
{
    return windowAt(6 - Width, 100, cursor);
}

TEST(SlideParked, OnlyTheOutermostPixelOpensItAfterARestOfMoreThanAFifthOfASecond)
{
    struct Case {
        const char *name;
        QPoint cursor;
        double restedFor;
        bool opens;
    };
    const Case cases[] = {
        {"edge pixel, long rest", {0, 300}, 0.25, true},
        {"edge pixel, short rest", {0, 300}, 0.125, false},
        {"edge pixel, almost a fifth", {0, 300}, 0.1999, false},
        {"second pixel", {1, 300}, 5, false},
        {"last strip pixel", {5, 300}, 5, false},
        {"beside the strip", {0, 50}, 5, false},
    };
    for (const Case &c : cases) {
        clsSlide slide;
        EXPECT_FALSE(slide.Tmr(parkedLeft(QPoint(900, 500)), 10.0).moveTo) << c.name;
        EXPECT_TRUE(slide.Parked) << c.name;
        // The pointer arrives at 10.0 and stays.
        (void)slide.Tmr(parkedLeft(c.cursor), 10.0);
        const SlideActions actions = slide.Tmr(parkedLeft(c.cursor), 10.0 + c.restedFor);
        EXPECT_EQ(actions.moveTo.has_value(), c.opens) << c.name;
        if (c.opens) {
            EXPECT_GT(actions.moveTo->x(), 6 - Width) << c.name;
        }
    }
}

TEST(SlideParked, OpenWindowGoesBackInWhenThePointerLeavesUnlessInUse)
{
    clsSlide slide;
    const QPoint inside(100, 300);
    EXPECT_FALSE(slide.Tmr(windowAt(-1, 100, inside), 1).moveTo);
    EXPECT_TRUE(slide.MouseOver);
    // In use: a click into the window while the program is in front keeps it out.
    SlideInput press = windowAt(-1, 100, inside);
    press.appForeground = true;
    press.primaryDown = true;
    EXPECT_FALSE(slide.Tmr(press, 1.01).moveTo);
    EXPECT_TRUE(slide.AppActive);
    press.primaryDown = false;
    press.cursor = QPoint(900, 500);
    EXPECT_FALSE(slide.Tmr(press, 1.02).moveTo);
    // Another program comes to the front: with "SlideOut" on that ends the use.
    SlideInput away = windowAt(-1, 100, QPoint(900, 500));
    away.slideOutOn = true;
    const SlideActions actions = slide.Tmr(away, 1.03);
    EXPECT_FALSE(slide.AppActive);
    ASSERT_TRUE(actions.moveTo);
    EXPECT_LT(actions.moveTo->x(), -1);
    EXPECT_EQ(slide.PrevApp, 77u);
}

TEST(SlideDrag, HeldInTheCaptionTheWindowStaysAndAnEdgeEndsTheDrag)
{
    // Open at the edge, pressed in its top band and held while the pointer leaves it.
    clsSlide slide;
    (void)slide.Tmr(windowAt(-1, 100, QPoint(50, 300)), 1);
    SlideInput held = windowAt(-1, 100, QPoint(50, 110));
    held.primaryDown = true;
    EXPECT_FALSE(slide.Tmr(held, 1.01).moveTo);
    held.cursor = QPoint(900, 500);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(slide.Tmr(held, 1.02 + i * 0.01).moveTo) << i;
    held.primaryDown = false;
    EXPECT_TRUE(slide.Tmr(held, 1.1).moveTo);

    // On screen, dragged by its top band until it crosses the left edge.
    clsSlide dragged;
    SlideInput drag = windowAt(100, 100, QPoint(150, 110));
    drag.appForeground = true;
    (void)dragged.Tmr(drag, 1);
    drag.primaryDown = true;
    EXPECT_FALSE(dragged.Tmr(drag, 1.01).simulateButtonUp);
    drag = windowAt(-10, 100, QPoint(40, 110));
    drag.appForeground = true;
    drag.primaryDown = true;
    EXPECT_TRUE(dragged.Tmr(drag, 1.02).simulateButtonUp);
    EXPECT_FALSE(dragged.Tmr(drag, 1.03).simulateButtonUp);
}

// The slide itself never locks: putting the window away locks at once, so the user is asked
// about changes that cannot be written once, not again when the window has parked.
TEST(SlideDown, ParkingFadesAndTheNextOpeningIsOpaque)
{
    clsSlide slide;
    slide.SlideUp();
    slide.SlideDown(true);
    EXPECT_TRUE(slide.IgnorMouse);
    // The pointer over the window is ignored until it has parked.
    SlideInput input = windowAt(-1, 100, QPoint(100, 300));
    double now = 1;
    SlideActions actions;
    for (int i = 0; i < 40 && !actions.transparency; ++i) {
        actions = slide.Tmr(input, now += 0.01);
        if (actions.moveTo)
            input = windowAt(actions.moveTo->x(), 100, input.cursor);
    }
    EXPECT_EQ(input.right, 6);
    EXPECT_EQ(actions.transparency, 255);
    EXPECT_FALSE(actions.restart || actions.hide);
    EXPECT_FALSE(slide.IgnorMouse);
    // Once only.
    EXPECT_EQ(slide.Tmr(input, now += 0.01), SlideActions());
    slide.SlideUp();
    actions = slide.Tmr(input, now += 0.01);
    EXPECT_EQ(actions.transparency, 0);
    EXPECT_TRUE(actions.moveTo);
}

TEST(SlideDown, CloseAfterHideRestartsOnceParked)
{
    clsSlide slide;
    slide.CloseAfterHide = true;
    EXPECT_FALSE(slide.Tmr(windowAt(-1, 100), 1).restart);
    EXPECT_TRUE(slide.Tmr(parkedLeft(QPoint(900, 500)), 2).restart);
}

TEST(SlideRefused, AWindowManagerThatKeepsTheWindowOnScreenTurnsTheSlideOff)
{
    clsSlide slide;
    // The window manager puts the window back at the top each time.
    const SlideInput clamped = windowAt(100, 0);
    int moves = 0;
    for (int i = 0; i < 10; ++i)
        moves += slide.Tmr(clamped, 1 + i * 0.01).moveTo ? 1 : 0;
    EXPECT_TRUE(slide.Refused);
    EXPECT_FALSE(slide.enabled);
    EXPECT_EQ(moves, clsSlide::RefusalsToGiveUp);
    // A restart that waited for the parking happens at once.
    clsSlide waiting = slide;
    waiting.CloseAfterHide = true;
    waiting.SlideDown(true);
    const SlideActions now = waiting.Tmr(clamped, 1.5);
    EXPECT_TRUE(now.restart);
    // The window that was to be put away at the edge hides instead.
    EXPECT_TRUE(now.hide);
    EXPECT_FALSE(now.transparency);
    EXPECT_FALSE(waiting.IgnorMouse);
    const SlideActions later = waiting.Tmr(clamped, 1.6);
    EXPECT_FALSE(later.hide);
    // Along the edge it stays off; taken away from the edges it tries again at the next one.
    EXPECT_FALSE(slide.Tmr(windowAt(300, 0), 2).moveTo);
    EXPECT_TRUE(slide.Refused);
    EXPECT_FALSE(slide.Tmr(windowAt(300, 100), 2.1).moveTo);
    EXPECT_FALSE(slide.Refused);
    EXPECT_TRUE(slide.Tmr(windowAt(300, -100), 2.2).moveTo);
}

TEST(SlideRefused, TheWindowGoesBackToItsOpenPlaceOnceItRests)
{
    clsSlide slide;
    slide.SlideUp();
    EXPECT_FALSE(slide.Tmr(windowAt(100, -1), 1).moveTo);
    slide.SlideDown(false);
    // Going in, the window manager lets it only as far as y = -50.
    SlideActions actions = slide.Tmr(windowAt(100, -1), 1.01);
    ASSERT_TRUE(actions.moveTo);
    double now = 1.01;
    for (int i = 0; i < clsSlide::RefusalsToGiveUp && !slide.Refused; ++i)
        actions = slide.Tmr(windowAt(100, -50), now += 0.01);
    ASSERT_TRUE(slide.Refused);
    // Sent in without being put away (the restart road): nothing to hide.
    EXPECT_FALSE(actions.hide);
    while (!actions.moveTo && now < 2)
        actions = slide.Tmr(windowAt(100, -50), now += 0.01);
    EXPECT_EQ(actions.moveTo, QPoint(100, -1));
    EXPECT_GT(now - 1.02, clsSlide::RestSeconds);
}

TEST(SlideRefused, OpenPlaceIsOnePixelPastTheEdge)
{
    struct Case {
        QRect frame;
        std::optional<QPoint> place;
    };
    const Case cases[] = {
        {{-300, 100, Width, Height}, QPoint(-1, 100)},
        {{-1, 100, Width, Height}, std::nullopt},
        {{1800, 100, Width, Height}, QPoint(1921 - Width, 100)},
        {{1921 - Width, 100, Width, Height}, std::nullopt},
        {{100, 900, Width, Height}, QPoint(100, 1081 - Height)},
        {{100, -200, Width, Height}, QPoint(100, -1)},
        {{100, 0, Width, Height}, std::nullopt},
        {{100, 100, Width, Height}, std::nullopt},
    };
    for (const Case &c : cases) {
        SlideInput in = SlideInput::fromFrame(c.frame);
        in.screen = Screen;
        EXPECT_EQ(clsSlide::OpenedPlace(in), c.place) << c.frame.x() << "," << c.frame.y();
    }
}

// A window manager that keeps a tenth of every window on a 1280-pixel screen refuses the slide at
// 1253. The fixture opens the window at the right edge, puts it away and ticks until the slide
// gives up and hides the window instead.
class SlideRefusedAtTheRightEdge : public ::testing::Test {
protected:
    static SlideInput at(int left, bool shown = true, bool minimising = false)
    {
        SlideInput input = SlideInput::fromFrame(QRect(left, 242, 277, 525));
        input.shownNormally = shown;
        input.minimising = minimising;
        input.screen = QSize(1280, 1024);
        input.appForeground = true;
        input.slideOutOn = true;
        input.cursor = QPoint(600, 600);
        return input;
    }
    void refuseAtTheRightEdge()
    {
        slide.SlideUp();
        ASSERT_FALSE(slide.Tmr(at(1004), now).moveTo);
        slide.SlideDown(true);
        SlideActions actions = slide.Tmr(at(1004), now += 0.01);
        ASSERT_TRUE(actions.moveTo);
        while (!slide.Refused && now < 2)
            actions = slide.Tmr(at(1253), now += 0.01);
        ASSERT_TRUE(slide.Refused);
        ASSERT_TRUE(actions.hide);
    }
    clsSlide slide;
    double now = 1;
};

// Shown again part way out (where the window was hidden, or a place saved meanwhile), the window
// is put fully open: one pixel past the edge. It is asked once, not fought over, and again after
// the window has been hidden.
TEST_F(SlideRefusedAtTheRightEdge, AShownWindowIsKeptFullyOpen)
{
    ASSERT_NO_FATAL_FAILURE(refuseAtTheRightEdge());
    // Hidden before the move took effect, then shown again part way out, coming from below the
    // edge as a window manager brings a window back from the task bar: left alone while it
    // moves, opened once it rests.
    EXPECT_FALSE(slide.Tmr(at(1150, false), now += 0.01).moveTo);
    slide.SlideUp();
    for (const int left : {1240, 1200, 1170})
        EXPECT_FALSE(slide.Tmr(at(left), now += 0.03).moveTo) << left;
    EXPECT_FALSE(slide.Tmr(at(1150), now += 0.01).moveTo);
    EXPECT_FALSE(slide.Tmr(at(1150), now += 0.15).moveTo);
    EXPECT_EQ(slide.Tmr(at(1150), now += 0.1).moveTo, QPoint(1004, 242));
    EXPECT_FALSE(slide.Tmr(at(1150), now += 0.01).moveTo);
    EXPECT_FALSE(slide.Tmr(at(1004), now += 0.01).moveTo);
    EXPECT_TRUE(slide.Refused);
    // Dragged out again by the user: open again once it rests.
    EXPECT_FALSE(slide.Tmr(at(1100), now += 0.01).moveTo);
    EXPECT_EQ(slide.Tmr(at(1100), now += 0.25).moveTo, QPoint(1004, 242));
}

// Hidden after the refused slide, the window goes to the task bar; until the window manager has
// taken it off the screen it still stands part way out, at rest, and is not opened again (which
// would undo the hide). Once shown again it is opened as usual.
TEST_F(SlideRefusedAtTheRightEdge, AWindowOnItsWayToTheTaskBarIsNotOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(refuseAtTheRightEdge());
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(slide.Tmr(at(1253, true, true), now += 0.01).moveTo) << i;
    EXPECT_GT(now - 1.02, 2 * clsSlide::RestSeconds);
    SlideInput taken = at(1253);
    taken.shownNormally = false;
    EXPECT_FALSE(slide.Tmr(taken, now += 0.01).moveTo);
    slide.SlideUp();
    EXPECT_FALSE(slide.Tmr(at(1253), now += 0.01).moveTo);
    EXPECT_EQ(slide.Tmr(at(1253), now += 0.25).moveTo, QPoint(1004, 242));
}

// Brought back from the task bar, the window flies in from below the screen as the window
// manager draws it: the slide leaves it alone (no moves, no refusal) until it stands still.
TEST(SlideSteps, AWindowShownAgainIsLeftToTheWindowManagerUntilItStandsStill)
{
    clsSlide slide;
    slide.SlideUp();
    double now = 1;
    SlideInput hidden = windowAt(-300, 100);
    hidden.shownNormally = false;
    EXPECT_FALSE(slide.Tmr(hidden, now).moveTo);
    for (const QPoint corner : {QPoint(169, 1080), QPoint(100, 900), QPoint(-100, 500), QPoint(-250, 150)})
        EXPECT_FALSE(slide.Tmr(windowAt(corner.x(), corner.y()), now += 0.03).moveTo) << corner.x();
    EXPECT_FALSE(slide.Tmr(windowAt(-300, 100), now += 0.03).moveTo);
    EXPECT_FALSE(slide.Tmr(windowAt(-300, 100), now += 0.1).moveTo);
    EXPECT_FALSE(slide.Refused);
    // In place: it slides out as usual.
    EXPECT_EQ(slide.Tmr(windowAt(-300, 100), now += 0.15).moveTo, QPoint(-200, 100));
}

// Put away at the right edge of a 1280-pixel screen with "SlideOut" on (the pin): the window
// parks with 6 pixels on screen instead of stopping part way, and the pointer resting on the
// outermost pixel brings it back.
TEST(SlideDown, AWindowPutAwayAtTheRightEdgeParksAndComesBackUnderThePointer)
{
    const QSize screen(1280, 1024);
    const auto at = [&](int left, QPoint cursor) {
        SlideInput input = SlideInput::fromFrame(QRect(left, 242, 277, 525));
        input.shownNormally = true;
        input.screen = screen;
        input.cursor = cursor;
        input.appForeground = true;
        input.slideOutOn = true;
        return input;
    };
    clsSlide slide;
    slide.SlideUp();
    const QPoint onPin(1142, 252);
    double now = 1;
    EXPECT_FALSE(slide.Tmr(at(1004, onPin), now).moveTo);
    EXPECT_TRUE(slide.Opened);
    slide.SlideDown(true);
    // Ticks 10 ms apart until the window has rested for 0.3 s; the lefts it moved to.
    const auto run = [&](int left, QPoint cursor) {
        QList<int> lefts;
        for (int tick = 0, resting = 0; tick < 200 && resting < 30; ++tick) {
            now += 0.01;
            const SlideActions actions = slide.Tmr(at(left, cursor), now);
            EXPECT_FALSE(actions.hide);
            resting = actions.moveTo ? 0 : resting + 1;
            if (actions.moveTo) {
                left = actions.moveTo->x();
                lefts.append(left);
            }
        }
        return lefts;
    };
    const QList<int> in = run(1004, onPin);
    ASSERT_FALSE(in.isEmpty());
    EXPECT_EQ(in.constLast(), 1280 - 6);
    EXPECT_TRUE(slide.Parked);
    EXPECT_FALSE(slide.IgnorMouse);
    // Resting on the outermost pixel: out after a fifth of a second, one pixel past the edge.
    const QList<int> out = run(1274, QPoint(1279, 500));
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.constLast() + 277, 1281);
    EXPECT_TRUE(slide.Opened);
    // The pointer leaves for another program: back in.
    const QList<int> back = run(out.constLast(), QPoint(600, 500));
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.constLast(), 1274);
}

} // namespace

namespace {

// The slide as the main window drives it: ticks 10 ms apart while the slide needs them, each
// starting where the last move put the window; new input (the pointer) starts them again.
struct Desk {
    clsSlide slide;
    SlideInput input;
    double now = 1;
    int ticks = 0;

    // Runs ticks until the slide needs no more (at most 5 s); false when it never stops.
    bool runUntilIdle()
    {
        for (int i = 0; i < 500; ++i) {
            now += 0.01;
            ++ticks;
            const SlideActions actions = slide.Tmr(input, now);
            if (actions.moveTo) {
                input.right += actions.moveTo->x() - input.left;
                input.bottom += actions.moveTo->y() - input.top;
                input.left = actions.moveTo->x();
                input.top = actions.moveTo->y();
            }
            if (!slide.NeedsTicks(now))
                return true;
        }
        return false;
    }
    void pointerTo(QPoint cursor)
    {
        input.cursor = cursor;
        EXPECT_TRUE(runUntilIdle());
    }
};

} // namespace

// Ticks that stop whenever the slide needs none, and start again only when the pointer moves, still
// bring the window out of every edge under the resting pointer and back in when it leaves; with the
// program in front and "SlideOut" off as well: the caption band sliding under a resting pointer (at
// the top and bottom edges) is no use of the program.
TEST(SlideTicks, RestingPointerOpensAndLeavingPointerParksAtEveryEdge)
{
    struct Case {
        const char *name;
        QPoint parked;  // the window's corner when parked
        QPoint opened;  // and when fully out
        QPoint trigger; // on the outermost pixel
    };
    const Case cases[] = {
        {"left", {6 - Width, 100}, {-1, 100}, {0, 300}},
        {"right", {1920 - 6, 100}, {1920 + 1 - Width, 100}, {1919, 300}},
        {"top", {100, 6 - Height}, {100, -1}, {200, 3}},
        {"bottom", {100, 1080 - 6}, {100, 1080 + 1 - Height}, {200, 1079}},
    };
    int checked = 0;
    for (const Case &c : cases) {
        for (const bool inFront : {false, true}) {
            const std::string name = std::string(c.name) + (inFront ? ", program in front" : "");
            Desk desk;
            desk.input = windowAt(c.parked.x(), c.parked.y(), QPoint(900, 500));
            desk.input.appForeground = inFront;
            ASSERT_TRUE(desk.runUntilIdle()) << name;
            EXPECT_TRUE(desk.slide.Parked) << name;
            EXPECT_TRUE(desk.slide.WatchesPointer()) << name;
            desk.pointerTo(c.trigger);
            EXPECT_EQ(QPoint(desk.input.left, desk.input.top), c.opened) << name;
            EXPECT_TRUE(desk.slide.Opened) << name;
            EXPECT_FALSE(desk.slide.AppActive) << name;
            desk.pointerTo(QPoint(900, 500));
            EXPECT_EQ(QPoint(desk.input.left, desk.input.top), c.parked) << name;
            EXPECT_LT(desk.ticks, 200) << name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8);
}

// Moved by the user through the window into its caption band, the pointer does mean use: the
// window stays out after it leaves.
TEST(SlideTicks, PointerMovedFromTheWindowIntoTheCaptionKeepsItOut)
{
    Desk desk;
    desk.input = windowAt(100, 6 - Height, QPoint(900, 500));
    desk.input.appForeground = true;
    ASSERT_TRUE(desk.runUntilIdle());
    desk.pointerTo(QPoint(200, 3));
    ASSERT_TRUE(desk.slide.Opened);
    desk.pointerTo(QPoint(200, 200));
    desk.pointerTo(QPoint(200, 10));
    EXPECT_TRUE(desk.slide.AppActive);
    desk.pointerTo(QPoint(900, 700));
    EXPECT_EQ(desk.input.top, -1);
}

// What keeps the ticks going, and nothing else does: a window standing still away from the edges,
// hidden, or parked with the pointer elsewhere needs none.
TEST(SlideTicks, NeededWhileMovingTimingOrHeld)
{
    Desk desk;
    desk.input = windowAt(400, 300);
    EXPECT_TRUE(desk.runUntilIdle());
    EXPECT_FALSE(desk.slide.enabled);
    EXPECT_FALSE(desk.slide.WatchesPointer()) << "no edge panel: the pointer does not matter";
    EXPECT_GE(desk.ticks, 20) << "a window is watched until it has stood still a fifth of a second";
    // The primary button held: ticks go on (a drag may bring the window to an edge).
    desk.input.primaryDown = true;
    (void)desk.slide.Tmr(desk.input, desk.now += 0.01);
    EXPECT_TRUE(desk.slide.NeedsTicks(desk.now + 5));
    desk.input.primaryDown = false;
    EXPECT_TRUE(desk.runUntilIdle());
    // Hidden: none, and the pointer is not watched.
    desk.input.shownNormally = false;
    (void)desk.slide.Tmr(desk.input, desk.now += 0.01);
    EXPECT_FALSE(desk.slide.NeedsTicks(desk.now));
    EXPECT_FALSE(desk.slide.WatchesPointer());
    // Moved into an edge: ticks until it has parked.
    desk.input = windowAt(-300, 100);
    ASSERT_TRUE(desk.runUntilIdle());
    EXPECT_TRUE(desk.slide.Parked);
}

// With "SlideOut" on the window slides in once another program comes to the front; as long as the
// program still holds the keyboard (which the toolkit's active window may not show), it stays.
TEST(SlideTicks, AWindowHoldingTheKeyboardStaysOut)
{
    for (const bool held : {true, false}) {
        Desk desk;
        desk.input = windowAt(-1, 100, QPoint(100, 300));
        desk.input.slideOutOn = true;
        desk.input.appForeground = true;
        ASSERT_TRUE(desk.runUntilIdle());
        // A click into the window: in use.
        desk.input.primaryDown = true;
        (void)desk.slide.Tmr(desk.input, desk.now += 0.01);
        desk.input.primaryDown = false;
        ASSERT_TRUE(desk.slide.AppActive);
        desk.input.appForeground = false;
        desk.input.keyboardHeld = held;
        desk.pointerTo(QPoint(900, 500));
        EXPECT_EQ(desk.slide.AppActive, held);
        EXPECT_EQ(desk.input.left, held ? -1 : 6 - Width) << held;
    }
}

// Put away (the tray icon), an open edge panel slides in and stays shown without fading;
// where the window manager keeps it on screen, it is hidden instead, at the first request.
TEST(SlidePutAway, ParksOrHidesWhereTheWindowManagerRefuses)
{
    clsSlide slide;
    slide.SlideUp();
    SlideInput input = windowAt(-1, 100, QPoint(1500, 900));
    double now = 1;
    (void)slide.Tmr(input, now);
    slide.PutAway();
    SlideActions actions;
    for (int i = 0; i < 40 && !slide.Parked; ++i) {
        actions = slide.Tmr(input, now += 0.01);
        EXPECT_FALSE(actions.hide || actions.transparency) << i;
        if (actions.moveTo)
            input = windowAt(actions.moveTo->x(), 100, input.cursor);
    }
    EXPECT_TRUE(slide.Parked);

    clsSlide refused;
    refused.SlideUp();
    // The window manager puts the window back at the top each time.
    const SlideInput clamped = windowAt(100, 0, QPoint(1500, 900));
    now = 1;
    (void)refused.Tmr(clamped, now);
    refused.PutAway();
    int hides = 0;
    for (int i = 0; i < 20; ++i)
        hides += refused.Tmr(clamped, now += 0.01).hide ? 1 : 0;
    EXPECT_EQ(hides, 1);
}

#include "app/mdlMain_choices.h"

#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "foundation/mdlINI.h"
#include "tools/clsSlide.h"

#include "common/FakeDesktop.h"
#include "common/NullMainView.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The window's part that the choices put away: it records each hide.
class HidingView : public TestSupport::NullMainView {
public:
    int hides = 0;
    void fadeOutAndHide() override { ++hides; }
};

class ChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        side.emplace(WindowSide{.views = MainWindowViews::of(view)});
        ctx->main.clock = [] { return 0.0; };
        ctx->lifecycle.restartLocked = [this] { ++restarts; };
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    HidingView view;
    std::optional<WindowSideGuard> side;
    int restarts = 0;
};

// The pin's click flips "SlideOut" and keeps it in the settings; switched on, the window is put
// away at once (hidden, or at an edge slid into it), switched off it stays.
TEST_F(ChoicesTest, SwitchSlideOutKeepsTheChoiceAndPutsTheWindowAwayWhenOn)
{
    for (const bool atEdge : {false, true}) {
        SCOPED_TRACE(atEdge);
        view.hides = 0;
        clsSlide &slide = ctx->main.WindowSlide;
        slide = clsSlide();
        slide.enabled = atEdge;
        ctx->startup.SlideOutOn = false;

        EXPECT_TRUE(mdlMain::SwitchSlideOut());
        EXPECT_TRUE(ctx->startup.SlideOutOn);
        EXPECT_TRUE(mdlINI::SettingOn(QStringLiteral("SlideOut")));
        EXPECT_EQ(view.hides, atEdge ? 0 : 1);
        EXPECT_EQ(slide.IgnorMouse, atEdge) << "an edge panel slides in instead";

        EXPECT_FALSE(mdlMain::SwitchSlideOut());
        EXPECT_FALSE(ctx->startup.SlideOutOn);
        EXPECT_FALSE(mdlINI::SettingOn(QStringLiteral("SlideOut")));
        EXPECT_EQ(view.hides, atEdge ? 0 : 1) << "switched off, the window stays";
    }
}

// A tick whose slide parked the window after a lock that restarts: the program restarts once and
// the slide no longer waits to close; any other tick restarts nothing.
TEST_F(ChoicesTest, FollowSlideRestartsOnlyWhenTheTickAsksIt)
{
    clsSlide &slide = ctx->main.WindowSlide;
    slide.CloseAfterHide = true;
    SlideActions parked;
    parked.transparency = 255;
    mdlMain::FollowSlide(parked);
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(slide.CloseAfterHide);

    parked.restart = true;
    mdlMain::FollowSlide(parked);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(slide.CloseAfterHide);
}

// The window's tick hands application control what it sampled; the slide's state moves on there.
TEST_F(ChoicesTest, SlideTickRunsTheSlideOnWhatTheWindowSampled)
{
    SlideInput sampled = SlideInput::fromFrame(QRect(-1, 10, 275, 500));
    sampled.shownNormally = true;
    sampled.screen = QSize(1000, 700);
    sampled.cursor = QPoint(500, 300);
    (void)mdlMain::SlideTick(sampled, 1.0);
    EXPECT_TRUE(mdlMain::StateView().WindowSlide.enabled);
    EXPECT_TRUE(mdlMain::StateView().WindowSlide.WatchesPointer());

    sampled = SlideInput::fromFrame(QRect(100, 10, 275, 500));
    sampled.shownNormally = true;
    sampled.screen = QSize(1000, 700);
    (void)mdlMain::SlideTick(sampled, 2.0);
    EXPECT_FALSE(mdlMain::StateView().WindowSlide.enabled);
}

} // namespace

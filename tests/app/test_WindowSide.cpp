#include "app/WindowSide.h"

#include "app/AppContext.h"
#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlTemplates.h"
#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"
#include "foundation/RichText.h"
#include "foundation/ShellHooks.h"

#include <gtest/gtest.h>

namespace {

class EmptyStack : public CopyStackService {
public:
    [[nodiscard]] bool isEmpty() const override { return true; }
    void AddCopyStackItem(int, const QString &, const QString &) override {}
    void ResetCopyStack() override {}
};

class Hooks : public ShellHooks {
public:
    void setSlideTimerEnabled(bool) override {}
    [[nodiscard]] QWidget *ownerWindow() const override { return nullptr; }
    void wheel() override {}
};

// Whether the installed parts are these.
::testing::AssertionResult installed(const MainWindowViews &views, CopyStackService *stack, ShellHooks *hooks,
                                     RecordsViewHost *records, RichText *editor)
{
    if (mdlMain::Views() != views)
        return ::testing::AssertionFailure() << "another part of the main window is installed";
    if (mdlMain::CopyStack() != stack || Shell::hooks() != hooks
        || RecordsView::host() != records || mdlTemplates::Editor() != editor)
        return ::testing::AssertionFailure() << "another part is installed";
    return ::testing::AssertionSuccess();
}

// A window side goes in whole and out whole: what was installed before comes back, and a part the
// inner side has not got is not left over from the outer one.
TEST(WindowSideGuard, InstallsTheWholeSideAndPutsBackTheOneBefore)
{
    TestSupport::NullMainView outerView;
    TestSupport::NullMainView innerView;
    EmptyStack stack;
    Hooks hooks;
    TestSupport::InertRecordsViewHost outerRecords;
    TestSupport::InertRecordsViewHost innerRecords;
    RichText editor;
    ASSERT_TRUE(installed({}, nullptr, nullptr, nullptr, nullptr));
    {
        const WindowSideGuard outer(WindowSide{
            .views = MainWindowViews::of(outerView), .stack = &stack, .hooks = &hooks, .records = &outerRecords, .editor = &editor});
        EXPECT_TRUE(installed(MainWindowViews::of(outerView), &stack, &hooks, &outerRecords, &editor));
        {
            const WindowSideGuard inner(WindowSide{.views = MainWindowViews::of(innerView), .records = &innerRecords});
            EXPECT_TRUE(installed(MainWindowViews::of(innerView), nullptr, nullptr, &innerRecords, nullptr));
        }
        EXPECT_TRUE(installed(MainWindowViews::of(outerView), &stack, &hooks, &outerRecords, &editor));
    }
    EXPECT_TRUE(installed({}, nullptr, nullptr, nullptr, nullptr));
}

// The window slide wakes the main window of the side installed, and the one before once it goes;
// a side without a main window leaves the slide's wake as it is.
TEST(WindowSideGuard, InstallsTheSlidesWakeAndPutsBackTheOneBefore)
{
    AppContextGuard ctx;
    clsSlide &slide = ctx->main.WindowSlide;
    int outerWakes = 0;
    int innerWakes = 0;
    {
        const WindowSideGuard outer(WindowSide{.slideWake = [&outerWakes] { ++outerWakes; }});
        slide.SlideUp();
        {
            const WindowSideGuard inner(WindowSide{.slideWake = [&innerWakes] { ++innerWakes; }});
            slide.SlideUp();
            const WindowSideGuard noWindow(WindowSide{});
            slide.SlideUp();
        }
        slide.SlideUp();
    }
    slide.SlideUp();
    EXPECT_EQ(outerWakes, 2);
    EXPECT_EQ(innerWakes, 2);
}

} // namespace

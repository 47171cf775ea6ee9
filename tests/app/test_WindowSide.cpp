#include "app/WindowSide.h"

#include "app/CopyStackService.h"
#include "app/mdlMain.h"
#include "common/NullMainView.h"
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
::testing::AssertionResult installed(MainView *view, CopyStackService *stack, ShellHooks *hooks)
{
    if (mdlMain::View() != view || mdlMain::CopyStack() != stack || Shell::hooks() != hooks)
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
    ASSERT_TRUE(installed(nullptr, nullptr, nullptr));
    {
        const WindowSideGuard outer(WindowSide{.view = &outerView, .stack = &stack, .hooks = &hooks});
        EXPECT_TRUE(installed(&outerView, &stack, &hooks));
        {
            const WindowSideGuard inner(WindowSide{.view = &innerView});
            EXPECT_TRUE(installed(&innerView, nullptr, nullptr));
        }
        EXPECT_TRUE(installed(&outerView, &stack, &hooks));
    }
    EXPECT_TRUE(installed(nullptr, nullptr, nullptr));
}

} // namespace

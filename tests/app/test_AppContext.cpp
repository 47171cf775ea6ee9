/*
 * Checks that AppContextGuard installs a context's objects as the program-wide state for its
 * scope. On scope exit the earlier objects come back, at any nesting depth and also on an early
 * return, and the narrower model and store guards swap only their own part.
 */
#include "app/AppContext.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"

#include <gtest/gtest.h>

namespace {

// Whether every program-wide accessor reaches the objects of context.
::testing::AssertionResult installed(const AppContext &context)
{
    // Each pair holds the address an accessor returns and the matching member of context; the
    // index in the failure message tells which accessor disagrees.
    const std::pair<const void *, const void *> pairs[] = {
        {&mdlINI::Store(), &context.settings},         {&Database::State(), &context.database},
        {&mdlMain::State(), &context.main},            {&mdlMain::Startup(), &context.startup},
        {&mdlMain::Searches(), &context.searches},     {&mdlTemplates::State(), &context.templates},
        {&mdlIcon::State(), &context.icon},            {&RecordsView::instance(), &context.recordsView},
        {&mdlMain::Backup(), &context.backup},         {&mdlMain::Timers(), &context.timers},
        {&mdlMain::Lifecycle(), &context.lifecycle},
    };
    for (std::size_t i = 0; i < std::size(pairs); ++i)
        if (pairs[i].first != pairs[i].second)
            return ::testing::AssertionFailure() << "state " << i << " is not the context's";
    return ::testing::AssertionSuccess();
}

TEST(AppContextGuard, InstallsEveryStateAndPutsBackTheContextBefore)
{
    // A guard made without a context owns one, reached through *; a guard given a context installs
    // that one instead.
    const AppContextGuard outer;
    EXPECT_TRUE(installed(*outer));
    {
        AppContext given;
        const AppContextGuard inner(given);
        EXPECT_TRUE(installed(given));
        {
            // The innermost guard's own context replaces given, and leaving its block must bring
            // back given, not the outer context.
            const AppContextGuard own;
            EXPECT_TRUE(installed(*own));
        }
        EXPECT_TRUE(installed(given));
    }
    EXPECT_TRUE(installed(*outer));
}

// A test of the lower layers swaps only the model's objects; the rest stays.
TEST(AppContextGuard, ModelGuardInsideSwapsOnlySettingsAndDatabase)
{
    const AppContextGuard app;
    {
        const ModelContextGuard model;
        EXPECT_EQ(&mdlINI::Store(), &model->settings);
        EXPECT_EQ(&Database::State(), &model->database);
        EXPECT_EQ(&mdlMain::State(), &app->main);
        {
            // A StoreGuard inside the model guard replaces only the settings store, while the
            // database stays the model's.
            const mdlINI::StoreGuard store;
            EXPECT_EQ(&mdlINI::Store(), &*store);
            EXPECT_EQ(&Database::State(), &model->database);
        }
        EXPECT_EQ(&mdlINI::Store(), &model->settings);
    }
    EXPECT_TRUE(installed(*app));
}

// An early return (as a failed assertion makes) still takes the context out.
TEST(AppContextGuard, EarlyReturnLeavesNothingInstalled)
{
    const AppContextGuard outer;
    const auto leaveEarly = [](bool fail) {
        const AppContextGuard inner;
        // Returning here destroys inner, so the returned pointer refers to a context that no
        // longer lives; it is only compared, and must differ from the outer state.
        if (fail)
            return &inner->database;
        return static_cast<DatabaseState *>(nullptr);
    };
    EXPECT_NE(leaveEarly(true), &Database::State());
    EXPECT_TRUE(installed(*outer));
}

} // namespace

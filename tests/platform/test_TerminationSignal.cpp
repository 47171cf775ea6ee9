#include "platform/TerminationSignal.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignal, SigtermArrivesAsASignalOnTheEventLoop)
{
    int requests = 0;
    {
        TerminationSignal watcher;
        ASSERT_TRUE(watcher.isActive());
        QObject::connect(&watcher, &TerminationSignal::terminationRequested, [&] { ++requests; });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        // The handler only notes the request: it runs once the event loop reads it.
        EXPECT_EQ(requests, 0);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return requests == 1; }));
    }
    // Once the watcher is gone SIGTERM has its default action again.
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

TEST(RandomSourceTest, DrawsAboveTheLastWholeCycleAreRejected)
{
    // 2^32 = 69273666 * 62 + 4: the top four 32-bit values would favour 1..4 and are drawn again.
    constexpr quint32 limit = 4294967292u;
    ScriptedRandomSource random({0xFFFFFFFFu, limit, limit - 1, 0, 62, 61});
    EXPECT_EQ(random.number(1, 62), 62); // (limit - 1) % 62 == 61
    EXPECT_EQ(random.drawsTaken(), 3);
    EXPECT_EQ(random.number(1, 62), 1);
    EXPECT_EQ(random.number(1, 62), 1);
    EXPECT_EQ(random.number(1, 62), 62);
    EXPECT_EQ(random.drawsTaken(), 6);
}

TEST(RandomSourceTest, RangeEnds)
{
    ScriptedRandomSource random({0, 0xFFFFFFFFu});
    EXPECT_EQ(random.number(INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(random.number(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(random.number(-3, -3), -3);
    EXPECT_EQ(random.number(5, 2), 5);
    EXPECT_EQ(random.drawsTaken(), 2);
}

TEST(RandomSourceTest, InjectedSourceReplacesTheSystemOneUntilReset)
{
    ScriptedRandomSource scripted({7});
    RandomSource &system = Random::source();
    Random::setSource(&scripted);
    EXPECT_EQ(&Random::source(), &scripted);
    Random::setSource(nullptr);
    EXPECT_EQ(&Random::source(), &system);
}

TEST(RandomSourceTest, SystemSourceCoversTheRangeAndStaysInside)
{
    SystemRandomSource random;
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) {
        const int n = random.number(1, 6);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 6u);
}

} // namespace

#include "platform/X11HotKeyGrab.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    bool press;
    quint8 key;
    quint32 time;
};

// The grabbed key's events as the server sends them, and how many new presses they make. The
// key repeat starts after the delay of 500 ms with a release and a press at one time stamp; a
// program can let a key go and press it again within one millisecond.
TEST(GrabbedPresses, EachRealPressCountsAndTheKeyRepeatDoesNot)
{
    const struct {
        const char *name;
        std::vector<Step> steps;
        int presses;
    } rows[] = {
        {"one press", {{true, 24, 1000}, {false, 24, 1080}}, 1},
        {"one press never let go", {{true, 24, 1000}}, 1},
        {"held through the repeat",
         {{true, 24, 1000}, {false, 24, 1500}, {true, 24, 1500}, {false, 24, 1540}, {true, 24, 1540},
          {false, 24, 1600}},
         1},
        {"held, repeated as presses alone", {{true, 24, 1000}, {true, 24, 1500}, {true, 24, 1540}, {false, 24, 1600}}, 1},
        {"three quick presses, each within a millisecond of the last",
         {{true, 24, 1000}, {false, 24, 1000}, {true, 24, 1000}, {false, 24, 1001}, {true, 24, 1001},
          {false, 24, 1001}},
         3},
        {"pressed again soon after a long hold",
         {{true, 24, 1000}, {false, 24, 2000}, {true, 24, 2001}, {false, 24, 2050}},
         2},
        {"two keycodes of one key", {{true, 24, 1000}, {true, 38, 1000}, {false, 24, 1010}, {false, 38, 1010}}, 2},
        {"the clock wraps during a hold",
         {{true, 24, 0xFFFFFF00U}, {false, 24, 0x100U}, {true, 24, 0x100U}, {false, 24, 0x200U}},
         1},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GrabbedPresses presses(500);
        int counted = 0;
        for (const Step &step : row.steps) {
            if (step.press)
                counted += presses.press(step.key, step.time) ? 1 : 0;
            else
                presses.release(step.key, step.time);
        }
        EXPECT_EQ(counted, row.presses);
        ++reached;
    }
    EXPECT_EQ(reached, static_cast<int>(std::size(rows)));
}

} // namespace

/*
 * Turns the kernel's boot-time clock into fractional seconds for idle timing.
 */
#include "platform/BootClock.h"

#include <time.h>

namespace BootClock {

double seconds()
{
    timespec now{};
    // When that clock fails, CLOCK_MONOTONIC is read instead; it pauses during suspend, and if
    // both fail the result is 0.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace BootClock

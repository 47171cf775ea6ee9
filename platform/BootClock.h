#pragma once

namespace BootClock {

// Seconds since boot on a clock that keeps running while the system is suspended, so that
// time asleep counts as time idle.
[[nodiscard]] double seconds();

} // namespace BootClock

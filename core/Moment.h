#pragma once

#include <chrono>
#include <limits>
#include <ratio>

namespace vesperlock {

using Seconds = std::chrono::duration<double>;

// A wall-clock reading, seconds since the Unix epoch with their fraction: what the bedtime window
// is judged on. Callers pass the current moment in; the core never reads a clock.
using Moment = std::chrono::sys_time<Seconds>;

// The clock grace periods and previews are measured on: seconds since some fixed start, suspend
// included, whatever the wall clock does. Only a name for its readings; the core never reads it.
struct ElapsedClock {
    using rep = double;
    using period = std::ratio<1>;
    using duration = Seconds;
    using time_point = std::chrono::time_point<ElapsedClock>;
    static constexpr bool is_steady = true;
};
using Elapsed = ElapsedClock::time_point;

// One instant read off both clocks.
struct Instant {
    Moment wall;
    Elapsed elapsed;
};

// Where something that ends at `end` on the elapsed-time clock ends on the wall clock as it
// reads `now`.
inline Moment onWallClock(Elapsed end, Instant now) {
    return now.wall + (end - now.elapsed);
}

// Longer than any period (not named `forever`: Qt defines that word as a loop).
inline constexpr Seconds infiniteSeconds{std::numeric_limits<double>::infinity()};
// Earlier than any clock reading.
inline constexpr Moment distantPast{-infiniteSeconds};
inline constexpr Elapsed elapsedDistantPast{-infiniteSeconds};

} // namespace vesperlock

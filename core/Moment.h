#pragma once

#include <limits>

namespace vesperlock {

// Seconds since the Unix epoch; callers pass the current moment in, the core never reads a clock.
using Moment = double;

// Earlier than any clock reading: no grace period is open while `until` holds it.
inline constexpr Moment distantPast = -std::numeric_limits<double>::infinity();

} // namespace vesperlock

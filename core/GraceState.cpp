/*
 * Turns the configured minutes into a saturated length, stores where the period ends on the
 * elapsed clock, and checks that end before the preview flag and the wall-clock window.
 */
#include "core/GraceState.h"

#include <limits>

namespace vesperlock {

std::chrono::seconds GraceState::length(std::int64_t minutes) {
    std::int64_t seconds = 0;
    // Saturates by sign: beyond about 1.5e17 minutes either way the product would overflow.
    if (__builtin_mul_overflow(minutes, std::int64_t{60}, &seconds)) {
        seconds = minutes > 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min();
    }
    return std::chrono::seconds(seconds);
}

std::chrono::seconds GraceState::unlock(const SleepConfig& config, Elapsed now) {
    const std::chrono::seconds seconds = length(config.graceMinutes);
    until = now + Seconds(seconds);
    return seconds;
}

bool GraceState::isBlocking(const SleepConfig& config, Instant now, bool preview) const {
    if (isOpen(now.elapsed)) {
        return false;
    }
    return preview || config.contains(now.wall);
}

} // namespace vesperlock

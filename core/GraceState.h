#pragma once

#include "core/Moment.h"
#include "core/SleepConfig.h"

#include <chrono>
#include <cstdint>

namespace vesperlock {

// The grace period a right code opens, on the elapsed-time clock: setting the wall clock neither
// stretches nor cuts it. A plain value that is never written to disk.
struct GraceState {
    // When the current grace period ends; none is open before it.
    Elapsed until = elapsedDistantPast;

    // The code was accepted: opens a period of config.graceMinutes from `now`, replacing any open
    // one, and gives its length. A length beyond the range of seconds is clamped instead of
    // wrapping, so a huge hand-written value keeps the period open for the run.
    std::chrono::seconds unlock(const SleepConfig& config, Elapsed now);

    bool isOpen(Elapsed now) const { return now < until; }
    // Where the period ends on the wall clock, as the tray and the notices tell it; distantPast
    // when none was ever opened.
    Moment untilOnWallClock(Instant now) const { return onWallClock(until, now); }

    // The one blocking decision: an open grace period wins over everything, then the preview,
    // then the bedtime window at the local time of `now`.
    bool isBlocking(const SleepConfig& config, Instant now, bool preview) const;

    // minutes * 60, clamped to the range of 64-bit seconds.
    static std::chrono::seconds length(std::int64_t minutes);
};

} // namespace vesperlock

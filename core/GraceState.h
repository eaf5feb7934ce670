#pragma once

#include "core/Moment.h"
#include "core/SleepConfig.h"

#include <string_view>

namespace vesperlock {

// When the current grace period ends; a plain value that is never written to disk.
struct GraceState {
    Moment until = distantPast;

    // With an accepted code, opens a grace period of graceMinutes from `now`, replacing any
    // open one. A rejected code changes nothing.
    bool unlock(std::string_view code, const SleepConfig& config, Moment now);

    // The one blocking decision: an open grace period wins over everything, then the preview,
    // then the bedtime window at the local time of `now`.
    bool isBlocking(const SleepConfig& config, Moment now, bool preview) const;
};

} // namespace vesperlock

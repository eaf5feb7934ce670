#pragma once

#include "core/Moment.h"
#include "core/SleepConfig.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace vesperlock {

// A warning posted before the overlay comes.
struct Notice {
    // The early notice, the last-minute one and the grace period's.
    enum class Kind { BedtimeInTenMinutes, BedtimeInOneMinute, GraceEndsInOneMinute };

    Kind kind = Kind::BedtimeInTenMinutes;
    // When the overlay will come, in whole seconds since the epoch: with the kind, what makes a
    // notice the same one again (the early notice's summary counts down, its occurrence does not).
    std::int64_t overlayAt = 0;
    std::string summary;
    std::string body;

    // A grace period's end is worked out afresh at every tick from two clocks that stray by
    // microseconds, across a rounding boundary too: a second apart is still the same moment.
    bool sameOccurrence(const Notice& other) const {
        return kind == other.kind && std::abs(overlayAt - other.overlayAt) <= 1;
    }
};

// What the controller knows at a moment, all the schedule looks at.
struct NoticeState {
    SleepConfig config;
    // When the grace period ends, on the wall clock.
    Moment graceUntil = distantPast;
    bool enabled = true;
    // The preview of VESPERLOCK_PREVIEW, or a menu preview that is still on at `now`.
    bool permanentPreview = false;
    Moment previewUntil = distantPast;
    Moment now{};
};

// Which warning applies when, decided from the state alone: the tick asks at every run and posts
// a notice it has not posted yet for that occurrence.
class NoticeSchedule {
public:
    // "Bedtime in N minutes" from 10 minutes to 1 minute before the next bedtime window starts
    // (an evening off has none), N the minutes left rounded up, "Bedtime in 1 minute" in the last
    // minute, "Grace ends in 1 minute" in the last minute of a grace period longer than one
    // minute; each only when the overlay will really come then.
    static std::optional<Notice> at(const NoticeState& state);
    // The tray's one-line state: "Paused", "Bedtime now", "Preview" (outside the bedtime window),
    // "Grace until 23:47", or the window in force: "Bedtime 23:30–08:00" or "No bedtime tonight".
    static std::string tooltip(const NoticeState& state, bool blocking);
};

} // namespace vesperlock

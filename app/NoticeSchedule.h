#pragma once

#include "core/GraceState.h"
#include "core/Moment.h"
#include "core/SleepConfig.h"

#include <optional>
#include <string>

namespace vesperlock {

// A warning posted before the overlay comes.
struct Notice {
    enum class Kind { BedtimeInTenMinutes, BedtimeInOneMinute, GraceEndsInOneMinute };

    Kind kind = Kind::BedtimeInTenMinutes;
    // When the overlay will come: with the kind, what makes a notice the same one again.
    Moment overlayAt = 0;
    std::string summary;
    std::string body;

    bool sameOccurrence(const Notice& other) const {
        return kind == other.kind && overlayAt == other.overlayAt;
    }
};

// What the controller knows at a moment, all the schedule looks at.
struct NoticeState {
    SleepConfig config;
    GraceState grace;
    bool enabled = true;
    // The preview of VESPERLOCK_PREVIEW, or a menu preview that is still on at `now`.
    bool permanentPreview = false;
    Moment previewUntil = distantPast;
    Moment now = 0;
};

// Which warning applies when, decided from the state alone: the tick asks at every run and posts
// a notice it has not posted yet for that occurrence.
class NoticeSchedule {
public:
    // "Bedtime in 10 minutes" from 10 minutes to 1 minute before the bedtime window starts,
    // "Bedtime in 1 minute" in the last minute, "Grace ends in 1 minute" in the last minute of a
    // grace period longer than one minute; each only when the overlay will really come then.
    static std::optional<Notice> at(const NoticeState& state);
    // The tray's one-line state: "Paused", "Bedtime now", "Grace until 23:47" or
    // "Bedtime 23:30–08:00".
    static std::string tooltip(const NoticeState& state, bool blocking);
    // The next moment, after `now`, at which the bedtime window starts.
    static Moment nextStart(const SleepConfig& config, Moment now);
};

} // namespace vesperlock

#include "app/NoticeSchedule.h"

#include "core/LocalTime.h"
#include "platform/QuitKey.h"

#include <cmath>

namespace vesperlock {

namespace {

constexpr Seconds minute{60};

std::string clockText(Moment moment) {
    const auto local = LocalTime::at(moment);
    return local ? local->text() : "--:--";
}

std::string quitKey() {
    return platform::QuitKey::text().toStdString();
}

std::string wayPast(const SleepConfig& config) {
    if (config.passcodeSHA256.empty()) {
        return "Press " + quitKey() + " to quit Vesperlock.";
    }
    return "Type your code for " + std::to_string(config.graceMinutes) +
           " more minutes, or press " + quitKey() + " to quit Vesperlock.";
}

std::int64_t wholeSeconds(Moment moment) {
    return static_cast<std::int64_t>(std::round(moment.time_since_epoch().count()));
}

} // namespace

std::optional<Notice> NoticeSchedule::at(const NoticeState& state) {
    if (!state.enabled) {
        return std::nullopt;
    }
    const SleepConfig& config = state.config;
    const Moment now = state.now;

    if (now < state.graceUntil && config.graceMinutes > 1) {
        const Moment end = state.graceUntil;
        const bool previewing = state.permanentPreview || end < state.previewUntil;
        // The overlay comes back at the end only where the window (or a preview) still holds.
        if (end - now <= minute && (previewing || config.contains(end))) {
            return Notice{
                Notice::Kind::GraceEndsInOneMinute, wholeSeconds(end), "Grace ends in 1 minute",
                "At " + clockText(end) + " the screens will be covered again. " + wayPast(config)};
        }
    }

    const auto next = config.nextStart(now);
    if (!next) {
        return std::nullopt;
    }
    const Moment start = next->at;
    // Not when the window is empty, nor when a grace period still covers its start, nor when the
    // evening before still holds then: the overlay would not come, it would stay.
    if (start < state.graceUntil || !config.contains(start) || config.contains(start - minute)) {
        return std::nullopt;
    }
    const Seconds left = start - now;
    const std::string body = "At " + clockText(start) + " the screens will be covered until " +
                             next->window.end + ". " + wayPast(config);
    if (left <= minute) {
        return Notice{Notice::Kind::BedtimeInOneMinute, wholeSeconds(start), "Bedtime in 1 minute",
                      body};
    }
    if (left <= 10 * minute) {
        // The minutes really left: fewer than ten when started late or when the start moved.
        const auto minutesLeft = static_cast<int>(std::ceil(left / minute));
        return Notice{Notice::Kind::BedtimeInTenMinutes, wholeSeconds(start),
                      "Bedtime in " + std::to_string(minutesLeft) + " minutes", body};
    }
    return std::nullopt;
}

std::string NoticeSchedule::tooltip(const NoticeState& state, bool blocking) {
    if (!state.enabled) {
        return "Paused";
    }
    if (blocking) {
        // Inside the window the bedtime is the truer state, whatever preview runs beside it.
        const bool previewing = state.permanentPreview || state.now < state.previewUntil;
        return previewing && !state.config.contains(state.now) ? "Preview" : "Bedtime now";
    }
    if (state.now < state.graceUntil) {
        return "Grace until " + clockText(state.graceUntil);
    }
    const auto tonight = state.config.tonight(state.now);
    return tonight ? "Bedtime " + tonight->text() : "No bedtime tonight";
}

} // namespace vesperlock

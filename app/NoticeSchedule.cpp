#include "app/NoticeSchedule.h"

#include "core/LocalTime.h"

#include <QKeySequence>

#include <cmath>

namespace vesperlock {

namespace {

constexpr double minute = 60;

std::string clockText(Moment moment) {
    const auto local = LocalTime::at(moment);
    return local ? local->text() : "--:--";
}

// The quit key as this platform names it, as the overlay's hint does: Ctrl+Q here, ⌘Q on a Mac.
std::string quitKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText).toStdString();
}

std::string wayPast(const SleepConfig& config) {
    if (config.passcodeSHA256.empty()) {
        return "Press " + quitKey() + " to quit Vesperlock.";
    }
    return "Type your code for " + std::to_string(config.graceMinutes) +
           " more minutes, or press " + quitKey() + " to quit Vesperlock.";
}

std::int64_t wholeSeconds(Moment moment) {
    return static_cast<std::int64_t>(std::round(moment));
}

} // namespace

Moment NoticeSchedule::nextStart(const SleepConfig& config, Moment now) {
    const int start =
        SleepConfig::minutes(config.start).value_or(*SleepConfig::minutes(SleepConfig{}.start));
    const auto local = LocalTime::at(now);
    if (!local) {
        return now;
    }
    // Local offsets are whole minutes, so the local minute begins where the clock's does.
    const Moment minuteBegan = std::floor(now / minute) * minute;
    const int current = local->hour * 60 + local->minute;
    Moment next = minuteBegan + ((start - current + 1440) % 1440) * minute;
    if (next <= now) {
        next += 1440 * minute;
    }
    return next;
}

std::optional<Notice> NoticeSchedule::at(const NoticeState& state) {
    if (!state.enabled) {
        return std::nullopt;
    }
    const SleepConfig& config = state.config;
    const Moment now = state.now;

    if (now < state.grace.until && config.graceMinutes > 1) {
        const Moment end = state.grace.until;
        const bool previewing = state.permanentPreview || end < state.previewUntil;
        // The overlay comes back at the end only where the window (or a preview) still holds.
        if (end - now <= minute && (previewing || config.contains(end))) {
            return Notice{
                Notice::Kind::GraceEndsInOneMinute, wholeSeconds(end), "Grace ends in 1 minute",
                "At " + clockText(end) + " the screens will be covered again. " + wayPast(config)};
        }
    }

    const Moment start = nextStart(config, now);
    // Not when the window is empty, nor when a grace period still covers its start.
    if (!state.grace.isBlocking(config, start, false)) {
        return std::nullopt;
    }
    const double left = start - now;
    const std::string body = "At " + clockText(start) + " the screens will be covered until " +
                             config.end + ". " + wayPast(config);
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
    if (state.now < state.grace.until) {
        return "Grace until " + clockText(state.grace.until);
    }
    return "Bedtime " + state.config.start + "\u2013" + state.config.end;
}

} // namespace vesperlock

#pragma once

#include "core/Moment.h"

#include <chrono>
#include <optional>
#include <string>

namespace vesperlock {

// The wall-clock hour and minute of a moment, as the desktop clock shows them, and the day of the
// week of its local date.
struct LocalTime {
    int hour = 0;
    int minute = 0;
    std::chrono::weekday weekday{};

    // Uses the C library's local time, so TZ and the system zone apply at every call.
    // Absent for a moment that is no clock reading (not finite, or beyond the calendar's range).
    static std::optional<LocalTime> at(Moment moment);
    std::chrono::minutes minuteOfDay() const { return std::chrono::minutes(hour * 60 + minute); }
    // "HH:mm", as the overlay's clock and the notices show it.
    std::string text() const;
};

} // namespace vesperlock

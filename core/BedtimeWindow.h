#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vesperlock {

// One evening's bedtime window, as written: from its start on the day it belongs to until its
// end, on the next day when the end is earlier than the start. A plain value.
struct BedtimeWindow {
    std::string start = "23:30";
    std::string end = "08:00";

    // Minute of the day (0 to 1439) of a time written "H:m"; absent when the text is no time.
    static std::optional<std::chrono::minutes> minutes(std::string_view text);
    // The bounds as minutes of the day; a time that does not parse falls back to the default
    // bound for its side.
    std::chrono::minutes startMinute() const;
    std::chrono::minutes endMinute() const;
    bool crossesMidnight() const { return endMinute() < startMinute(); }

    // Whether the half-open window [start, end) holds at a minute of the day it starts on, and at
    // a minute of the day after (only a window that crosses midnight reaches into it).
    bool holdsOnStartDay(std::chrono::minutes minuteOfDay) const;
    bool holdsNextDay(std::chrono::minutes minuteOfDay) const;

    // "23:30–08:00", as the tray shows the window.
    std::string text() const;

    friend bool operator==(const BedtimeWindow&, const BedtimeWindow&) = default;
};

} // namespace vesperlock

#pragma once

#include <optional>
#include <string>

namespace vesperlock {

// One weekday evening's own bedtime: a start or end set here replaces the everyday one on that
// evening only, and an evening off has no window at all. A plain value.
struct DaySchedule {
    std::optional<std::string> start;
    std::optional<std::string> end;
    bool off = false;

    // Whether the evening differs from every day; only such a day is written to the file.
    bool differs() const { return start || end || off; }

    friend bool operator==(const DaySchedule&, const DaySchedule&) = default;
};

} // namespace vesperlock

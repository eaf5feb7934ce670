/*
 * Turns "H:m" text into minutes of the day and answers whether a bedtime window holds at a given
 * minute, either on the day it starts or, for a window crossing midnight, on the next morning.
 * Each bound that does not parse falls back to its own default, 23:30 or 08:00, independently of
 * the other.
 */
#include "core/BedtimeWindow.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vesperlock {

namespace {

constexpr std::chrono::minutes defaultStartMinute{23 * 60 + 30};
constexpr std::chrono::minutes defaultEndMinute{8 * 60};

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional single sign, then one or more ASCII digits, within the signed 64-bit range.
std::optional<std::int64_t> integer(std::string_view piece) {
    std::string_view digits = piece;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return std::nullopt;
    }
    // from_chars takes a leading minus but not a plus.
    const char* first = piece.front() == '-' ? piece.data() : digits.data();
    const char* last = piece.data() + piece.size();
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    // A number beyond the 64-bit range comes back as result_out_of_range and is rejected here.
    if (error != std::errc{} || stop != last) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Empty pieces are skipped, so "22::45" and ":22:45:" both give the two pieces "22" and "45",
// while a third non-empty piece rejects the text; "7:05" gives 7*60+5 = 425.
std::optional<std::chrono::minutes> BedtimeWindow::minutes(std::string_view text) {
    std::string_view pieces[2];
    std::size_t count = 0;
    std::size_t begin = 0;
    // Using <= lets the last piece run to text.size() when no colon follows it; begin then moves
    // past the end and the loop stops.
    while (begin <= text.size()) {
        const std::size_t colon = std::min(text.find(':', begin), text.size());
        if (colon > begin) {
            if (count == 2) {
                return std::nullopt;
            }
            pieces[count++] = text.substr(begin, colon - begin);
        }
        begin = colon + 1;
    }
    if (count != 2) {
        return std::nullopt;
    }
    const auto hour = integer(pieces[0]);
    if (!hour) {
        return std::nullopt;
    }
    const auto minute = integer(pieces[1]);
    // A leading sign is accepted, so "+7:30" parses to 450, while "-1:00" fails the hour range.
    if (!minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
        return std::nullopt;
    }
    return std::chrono::minutes(*hour * 60 + *minute);
}

std::chrono::minutes BedtimeWindow::startMinute() const {
    return minutes(start).value_or(defaultStartMinute);
}

std::chrono::minutes BedtimeWindow::endMinute() const {
    return minutes(end).value_or(defaultEndMinute);
}

// For 22:45–06:30 (1365 to 390), minute 1400 holds on the start day and minute 300 the next day;
// for 13:00–15:00, only 780 to 899 holds, and equal bounds never hold.
bool BedtimeWindow::holdsOnStartDay(std::chrono::minutes minuteOfDay) const {
    return startMinute() <= minuteOfDay && (crossesMidnight() || minuteOfDay < endMinute());
}

bool BedtimeWindow::holdsNextDay(std::chrono::minutes minuteOfDay) const {
    return crossesMidnight() && minuteOfDay < endMinute();
}

std::string BedtimeWindow::text() const {
    // Joins the bounds as written, not their parsed minutes, so a bound that fell back to its
    // default still shows its original text.
    return start + "\u2013" + end;
}

} // namespace vesperlock

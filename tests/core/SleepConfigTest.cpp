/*
 * Covers the pieces SleepConfig uses to decide whether a moment falls in bedtime.
 * BedtimeWindow::minutes parses "H:M" text into minutes of the day, and a BedtimeWindow built from
 * start and end texts says whether a minute lies in its start-day part or its next-day part.
 * LocalTime::at turns a Moment into the local hour and minute under the current TZ, and
 * SleepConfig::contains combines the two. isValid and operator== are checked as well. Tests that
 * read local time set TZ through ScopedTimeZone so results do not depend on the host.
 */
#include "core/SleepConfig.h"
#include "core/LocalTime.h"

#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vesperlock {
namespace {

using test::ScopedTimeZone;

// Input text and the expected minutes of the day, or nullopt where the text must be rejected.
struct MinutesCase {
    std::string text;
    std::optional<int> expected;
};

// Splitting on ':' and dropping empty pieces must leave exactly two pieces. Each piece must be a
// plain decimal integer with at most one leading sign, the hour 0..23 and the minute 0..59. For
// example, "07:05" gives 7 × 60 + 5 = 425, and "-0:30" gives 30 because -0 is 0.
TEST(BedtimeWindowMinutes, ParsesTheAcceptedFormsAndRejectsTheRest) {
    const std::vector<MinutesCase> cases = {
        {"7:5", 425},
        {"07:05", 425},
        {"0007:0005", 425},
        {"+7:+5", 425},
        {"-0:30", 30},
        {"7:-0", 420},
        {"00:00", 0},
        {"23:59", 1439},
        {"23:30", 1410},
        {"08:00", 480},
        {"00000000000000000000000000023:30", 1410},
        // empty pieces are dropped
        {"23::30", 1410},
        {":23:30", 1410},
        {"23:30:", 1410},
        {"::23:::30::", 1410},
        // out of range
        {"-1:30", std::nullopt},
        {"7:-5", std::nullopt},
        {"24:00", std::nullopt},
        {"23:60", std::nullopt},
        // beyond the signed 64-bit range is no integer at all
        {"9223372036854775807:00", std::nullopt},
        {"9223372036854775808:00", std::nullopt},
        {"-9223372036854775808:00", std::nullopt},
        {"-9223372036854775809:00", std::nullopt},
        // not exactly two pieces
        {"23:30:00", std::nullopt},
        {"2330", std::nullopt},
        {"", std::nullopt},
        {":", std::nullopt},
        {"::", std::nullopt},
        // not an integer
        {" 23:30", std::nullopt},
        {"23:30 ", std::nullopt},
        {"23 :30", std::nullopt},
        {"23: 30", std::nullopt},
        {"+:30", std::nullopt},
        {"-:30", std::nullopt},
        {"++7:05", std::nullopt},
        {"+-7:05", std::nullopt},
        {"-+7:05", std::nullopt},
        {"7+:05", std::nullopt},
        {"0x7:05", std::nullopt},
        {"7.0:05", std::nullopt},
        {"\xEF\xBC\x97:05", std::nullopt}, // full-width seven
        {"\xD9\xA7:05", std::nullopt},     // Arabic-Indic seven
        {std::string("7\0:05", 5), std::nullopt},
    };
    for (const auto& c : cases) {
        // minutes returns an optional duration; its count is compared as a plain int.
        const auto parsed = BedtimeWindow::minutes(c.text);
        EXPECT_EQ(parsed ? std::optional<int>(parsed->count()) : std::nullopt, c.expected)
            << "text: \"" << c.text << "\"";
    }
}

// Minutes are grouped by the pair (holdsOnStartDay, holdsNextDay) each one must produce.
struct WindowCase {
    std::string start;
    std::string end;
    std::vector<int> onStartDay; // minutes held on the day the window starts
    std::vector<int> nextDay;    // minutes held on the day after
    std::vector<int> neither;
};

// When end is after start, the whole window lies on the start day. When end is before start, it
// splits: from start to 1439 on the start day, and from 0 to end - 1 on the next day. Equal bounds
// hold nothing. A bound that fails to parse falls back to 23:30 or 08:00 on its own side.
// Out-of-day minutes are compared as they are, so 5000 ≥ 1410 holds on the start day and -5 < 480
// holds on the next day.
TEST(BedtimeWindowHolds, MinuteFollowsTheHalfOpenWindowAcrossMidnight) {
    const std::vector<WindowCase> cases = {
        {"23:30", "08:00", {1410, 1439}, {0, 479}, {1409, 480, 720}},
        {"00:00", "08:00", {0, 1, 479}, {}, {480, 1439, -1}},
        {"22:00", "00:00", {1320, 1439}, {}, {0, 1319}},
        {"22:00", "22:00", {}, {}, {0, 1319, 1320, 1321, 1439}},
        // a bound that does not parse falls back on its own side only
        {"nonsense", "06:00", {1410}, {0, 359}, {360, 1409}},
        {"06:00", "", {360, 479}, {}, {359, 480}},
        {"25:00", "99:99", {1410}, {0, 479}, {480, 1409}},
        // the minute itself is not range-tested
        {"23:30", "08:00", {5000}, {-5}, {}},
        {"01:00", "02:00", {}, {}, {-5, 5000}},
    };
    for (const auto& c : cases) {
        const BedtimeWindow window{c.start, c.end};
        // Returns both answers together, so each check also proves that the other side is false.
        const auto held = [&](int minute) {
            return std::pair(window.holdsOnStartDay(std::chrono::minutes(minute)),
                             window.holdsNextDay(std::chrono::minutes(minute)));
        };
        for (int minute : c.onStartDay) {
            EXPECT_EQ(held(minute), std::pair(true, false))
                << c.start << "-" << c.end << " at " << minute;
        }
        for (int minute : c.nextDay) {
            EXPECT_EQ(held(minute), std::pair(false, true))
                << c.start << "-" << c.end << " at " << minute;
        }
        for (int minute : c.neither) {
            EXPECT_EQ(held(minute), std::pair(false, false))
                << c.start << "-" << c.end << " at " << minute;
        }
    }
}

// 2024-01-01T00:00:00Z
constexpr Moment newYear2024{Seconds(1704067200.0)};

// Offsets from UTC midnight; the fractional second lets tests probe just before a minute boundary.
Moment at(int hour, int minute, double second = 0) {
    return newYear2024 + std::chrono::hours(hour) + std::chrono::minutes(minute) + Seconds(second);
}

// Seconds are dropped, not rounded. 23:29:59.999 is still minute 1409 and lies outside, while
// 07:59:59.5 is minute 479 and lies inside.
TEST(SleepConfigContains, MomentUsesTheLocalHourAndMinute) {
    ScopedTimeZone utc("UTC0");
    const SleepConfig config;
    EXPECT_FALSE(config.contains(at(23, 29, 59.999)));
    EXPECT_TRUE(config.contains(at(23, 30, 0)));
    EXPECT_TRUE(config.contains(at(7, 59, 59.5)));
    EXPECT_FALSE(config.contains(at(8, 0, 0)));
    EXPECT_FALSE(config.contains(at(12, 0, 0)));
    EXPECT_TRUE(config.contains(at(3, 0, 0)));
}

// The zone is read at each call and not cached, so the same moment changes its answer as TZ
// changes, and changes back.
TEST(SleepConfigContains, MomentFollowsTheTimeZoneAsItIsAtEachCall) {
    // 2024-07-01T21:30:00Z: 21:30 in UTC, 23:30 in Central European summer time.
    const Moment moment{Seconds(1719869400.0)};
    const SleepConfig config;
    {
        ScopedTimeZone utc("UTC0");
        EXPECT_FALSE(config.contains(moment));
    }
    {
        ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_TRUE(config.contains(moment));
        const auto local = LocalTime::at(moment);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->hour, 23);
        EXPECT_EQ(local->minute, 30);
    }
    {
        ScopedTimeZone utc("UTC0");
        EXPECT_FALSE(config.contains(moment));
    }
}

// Half a second before the epoch is 23:59:59.5 on the day before, so the time is floored toward
// earlier, not truncated toward zero.
TEST(LocalTimeAt, SecondsBeforeTheEpochBelongToThePreviousMinute) {
    ScopedTimeZone utc("UTC0");
    const auto local = LocalTime::at(Moment(Seconds(-0.5)));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->hour, 23);
    EXPECT_EQ(local->minute, 59);
}

// NaN, the infinities and magnitudes far outside any clock reading all give nullopt. contains then
// answers false whatever the window is.
TEST(LocalTimeAt, AMomentThatIsNoClockReadingHasNoLocalTime) {
    ScopedTimeZone utc("UTC0");
    const double infinity = std::numeric_limits<double>::infinity();
    for (double seconds : {std::nan(""), infinity, -infinity, 1e300, -1e300, 9.0e18}) {
        const Moment moment{Seconds(seconds)};
        EXPECT_FALSE(LocalTime::at(moment)) << seconds;
        // A window that covers the whole day still says no for such a moment.
        SleepConfig allDay;
        allDay.start = "00:00";
        allDay.end = "23:59";
        EXPECT_FALSE(allDay.contains(moment)) << seconds;
    }
}

// Needs start and end that parse, graceMinutes above zero and a non-empty message; a single space
// counts as a message. Per-day times must parse when set, even on a day marked off. Equal start
// and end pass, and the passcode text is not checked.
TEST(SleepConfigIsValid, NeedsBothTimesAPositiveGraceAndAMessage) {
    EXPECT_TRUE(SleepConfig{}.isValid());

    // Applies one change to a default config, so each line tests a single field on its own.
    auto with = [](auto change) {
        SleepConfig config;
        change(config);
        return config.isValid();
    };
    EXPECT_TRUE(with([](SleepConfig& c) { c.start = c.end = "22:00"; }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.message = " "; }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.graceMinutes = 1; }));
    EXPECT_TRUE(
        with([](SleepConfig& c) { c.graceMinutes = std::numeric_limits<std::int64_t>::max(); }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.passcodeSHA256 = "not a digest"; }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.start = "7:5"; }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.day(std::chrono::Saturday) = {"00:30", "10:00"}; }));
    EXPECT_TRUE(with([](SleepConfig& c) { c.day(std::chrono::Sunday).off = true; }));

    EXPECT_FALSE(with([](SleepConfig& c) { c.graceMinutes = 0; }));
    EXPECT_FALSE(with([](SleepConfig& c) { c.graceMinutes = -3; }));
    EXPECT_FALSE(with([](SleepConfig& c) { c.message = ""; }));
    EXPECT_FALSE(with([](SleepConfig& c) { c.start = "24:00"; }));
    EXPECT_FALSE(with([](SleepConfig& c) { c.end = ""; }));
    // A day's own time, when set, must be a time too (an unset one follows every day).
    EXPECT_FALSE(with([](SleepConfig& c) { c.day(std::chrono::Saturday).start = "24:00"; }));
    EXPECT_FALSE(with([](SleepConfig& c) { c.day(std::chrono::Monday).end = ""; }));
    EXPECT_FALSE(with([](SleepConfig& c) {
        c.day(std::chrono::Sunday).off = true;
        c.day(std::chrono::Sunday).end = "late";
    }));
}

// Texts are compared raw. "23:30:" parses like "23:30" and "8:00" like "08:00", yet both differ.
// Per-day entries take part in the comparison.
TEST(SleepConfigEquality, ComparesEveryFieldWithoutNormalising) {
    const SleepConfig base;
    EXPECT_EQ(base, SleepConfig{});
    auto differs = [&](auto change) {
        SleepConfig other = base;
        change(other);
        return !(other == base);
    };
    EXPECT_TRUE(differs([](SleepConfig& c) { c.start = "23:30:"; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.end = "8:00"; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.graceMinutes = 6; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.message = "Time to sleep "; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.passcodeSHA256 = "a"; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.day(std::chrono::Sunday).off = true; }));
    EXPECT_TRUE(differs([](SleepConfig& c) { c.day(std::chrono::Monday).start = "23:30"; }));
}

} // namespace
} // namespace vesperlock

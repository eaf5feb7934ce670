/*
 * Checks the per-day schedule of SleepConfig across whole weeks. Configs are decoded from JSON
 * text, and every minute of a span is sampled through contains. Runs of held minutes are turned
 * into ranges labelled on the local clock, so each case states its expected nights as text.
 * Further tests cover nextStart (the next moment a window begins), tonight (the window in force or
 * about to begin) and scheduleText. TZ is fixed per test, and the clock-change cases use a zone
 * with daylight saving so that nights across a change follow the local clock.
 */
#include "core/SleepConfig.h"

#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vesperlock {
namespace {

using namespace std::chrono_literals;
using test::ScopedTimeZone;

// Monday 2024-01-01 00:00 UTC.
constexpr Moment monday{Seconds(1704067200.0)};

// A moment of that week in UTC: day 0 is Monday, 7 the Monday after.
Moment on(int day, int hour, int minute) {
    // In UTC there are no clock changes, so whole days add up exactly and on(7, 0, 0) is the next
    // Monday at 00:00.
    return monday + std::chrono::days(day) + std::chrono::hours(hour) +
           std::chrono::minutes(minute);
}

SleepConfig fromJson(const char* text) {
    // value() turns a failed decode into an exception, so a test fails instead of quietly running
    // on defaults.
    return SleepConfig::decode(nlohmann::json::parse(text)).value();
}

// A moment as the local clock reads it: "Mon 23:30 UTC", "Sun 02:30 CEST".
std::string label(Moment moment) {
    // The cast drops any fractional second, which is harmless because labelled bounds fall on
    // whole minutes.
    const auto seconds = static_cast<std::time_t>(moment.time_since_epoch().count());
    // Re-reads TZ as ScopedTimeZone has just set it, before localtime_r converts the time.
    tzset();
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    // %Z adds the zone abbreviation, so a label shows which side of a clock change its bound falls
    // on.
    std::strftime(text, sizeof text, "%a %H:%M %Z", &parts);
    return text;
}

// The stretches of [from, to) in which the bedtime holds, each minute tested half-way through,
// as the local clock reads their bounds.
std::vector<std::string> heldStretches(const SleepConfig& config, Moment from, Moment to) {
    std::vector<std::string> stretches;
    std::optional<Moment> began;
    // The loop runs one step past the last minute, where held is forced false, so a stretch still
    // open at `to` gets closed and recorded. Each minute is probed 30 s in to stay clear of its
    // bounds. Example: from Monday 00:00 with defaults, minutes 0..479 hold and 480 does not,
    // which gives "Mon 00:00 UTC - Mon 08:00 UTC".
    for (Moment minute = from; minute <= to; minute += 1min) {
        const bool held = minute < to && config.contains(minute + 30s);
        if (held && !began) {
            began = minute;
        } else if (!held && began) {
            stretches.push_back(label(*began) + " - " + label(minute));
            began.reset();
        }
    }
    return stretches;
}

using Stretches = std::vector<std::string>;

// One weekly case: a label, the JSON text and the stretches expected to hold.
struct WeekCase {
    const char* what;
    const char* file;
    Stretches held; // from Monday 00:00 to the Monday after
};

// Each row gives one window that begins at its start time on that row's own date. It ends the same
// day when end is after start, or on the next date otherwise. A missing or empty row uses the
// top-level start and end. Overlapping windows merge: Thursday's 23:30–08:00 and Friday's
// 00:30–09:00 give "Thu 23:30 UTC - Fri 09:00 UTC". The span begins on Monday at 00:00, so its
// first stretch is the tail of Sunday's window.
TEST(WeeklyBedtime, EachEveningHoldsFromItsStartOnItsOwnDateThroughTheWeek) {
    ScopedTimeZone utc("UTC0");
    const Stretches everyDay = {
        "Mon 00:00 UTC - Mon 08:00 UTC", "Mon 23:30 UTC - Tue 08:00 UTC",
        "Tue 23:30 UTC - Wed 08:00 UTC", "Wed 23:30 UTC - Thu 08:00 UTC",
        "Thu 23:30 UTC - Fri 08:00 UTC", "Fri 23:30 UTC - Sat 08:00 UTC",
        "Sat 23:30 UTC - Sun 08:00 UTC", "Sun 23:30 UTC - Mon 00:00 UTC",
    };
    // In the "a start alone" case, Monday's 22:00 start with the default end runs to Tue 08:00.
    // Tuesday's 06:30 end with the default start runs Tue 23:30 – Wed 06:30. Wednesday off leaves
    // no stretch from that evening, and Thursday 21:00–22:00 ends the same day. Among the
    // malformed days, only a JSON true marks a day off, so 1, "yes" and a day that is not an
    // object leave the night in force. Only the lower-case three-letter keys are read, so "Sunday"
    // and "SUN" change nothing.
    const WeekCase cases[] = {
        {"no days", "{}", everyDay},
        {"days that all follow every day", R"({"days": {"mon": {}, "tue": {"off": false}}})",
         everyDay},
        // Friday's row is the night into Friday, Saturday's the night into Saturday; Sunday's
        // evening is off, so Monday's early hours are free too.
        {"later on Friday and Saturday, Sunday off",
         R"({"days": {"fri": {"start": "00:30", "end": "09:00"},
                      "sat": {"start": "00:30", "end": "10:00"}, "sun": {"off": true}}})",
         {"Mon 23:30 UTC - Tue 08:00 UTC", "Tue 23:30 UTC - Wed 08:00 UTC",
          "Wed 23:30 UTC - Thu 08:00 UTC", "Thu 23:30 UTC - Fri 09:00 UTC",
          "Sat 00:30 UTC - Sat 10:00 UTC"}},
        {"an evening off after a window that crosses midnight",
         R"({"days": {"sun": {"off": true}}})",
         {"Mon 23:30 UTC - Tue 08:00 UTC", "Tue 23:30 UTC - Wed 08:00 UTC",
          "Wed 23:30 UTC - Thu 08:00 UTC", "Thu 23:30 UTC - Fri 08:00 UTC",
          "Fri 23:30 UTC - Sat 08:00 UTC", "Sat 23:30 UTC - Sun 08:00 UTC"}},
        // Friday night's bedtime after midnight is Saturday's start; Friday's own evening is off.
        {"a bedtime after midnight on the next day's row",
         R"({"days": {"fri": {"off": true}, "sat": {"start": "00:30", "end": "10:00"}}})",
         {"Mon 00:00 UTC - Mon 08:00 UTC", "Mon 23:30 UTC - Tue 08:00 UTC",
          "Tue 23:30 UTC - Wed 08:00 UTC", "Wed 23:30 UTC - Thu 08:00 UTC",
          "Thu 23:30 UTC - Fri 08:00 UTC", "Sat 00:30 UTC - Sat 10:00 UTC",
          "Sun 23:30 UTC - Mon 00:00 UTC"}},
        {"a start alone, an end alone, an evening off, a window before midnight",
         R"({"days": {"mon": {"start": "22:00"}, "tue": {"end": "06:30"}, "wed": {"off": true},
                      "thu": {"start": "21:00", "end": "22:00"}}})",
         {"Mon 00:00 UTC - Mon 08:00 UTC", "Mon 22:00 UTC - Tue 08:00 UTC",
          "Tue 23:30 UTC - Wed 06:30 UTC", "Thu 21:00 UTC - Thu 22:00 UTC",
          "Fri 23:30 UTC - Sat 08:00 UTC", "Sat 23:30 UTC - Sun 08:00 UTC",
          "Sun 23:30 UTC - Mon 00:00 UTC"}},
        // Friday's row 01:00-07:00 lies within Thursday's night, and Friday's evening has no
        // window left.
        {"an evening's own window within the night before",
         R"({"days": {"fri": {"start": "01:00", "end": "07:00"}}})",
         {"Mon 00:00 UTC - Mon 08:00 UTC", "Mon 23:30 UTC - Tue 08:00 UTC",
          "Tue 23:30 UTC - Wed 08:00 UTC", "Wed 23:30 UTC - Thu 08:00 UTC",
          "Thu 23:30 UTC - Fri 08:00 UTC", "Sat 23:30 UTC - Sun 08:00 UTC",
          "Sun 23:30 UTC - Mon 00:00 UTC"}},
        // A malformed day's keys fall back one by one: no night goes unenforced.
        {"malformed days",
         R"({"days": {"mon": {"start": "25:00", "end": "06:00"}, "tue": {"off": "yes",
                      "start": 2200}, "wed": "off", "thu": {"off": 1}, "fri": [true]}})",
         {"Mon 00:00 UTC - Mon 08:00 UTC", "Mon 23:30 UTC - Tue 06:00 UTC",
          "Tue 23:30 UTC - Wed 08:00 UTC", "Wed 23:30 UTC - Thu 08:00 UTC",
          "Thu 23:30 UTC - Fri 08:00 UTC", "Fri 23:30 UTC - Sat 08:00 UTC",
          "Sat 23:30 UTC - Sun 08:00 UTC", "Sun 23:30 UTC - Mon 00:00 UTC"}},
        {"a malformed \"days\"", R"({"days": ["sun"]})", everyDay},
        {"days under other names", R"({"days": {"Sunday": {"off": true}, "SUN": {"off": true}}})",
         everyDay},
    };
    for (const WeekCase& c : cases) {
        // Every case spans Monday 00:00 up to the Monday after, under UTC.
        EXPECT_EQ(heldStretches(fromJson(c.file), on(0, 0, 0), on(7, 0, 0)), c.held) << c.what;
    }
}

// One clock-change case: a label, its span, the JSON text and the expected stretches.
struct ClockChangeCase {
    const char* what;
    Moment from; // Saturday noon before the change
    Moment to;   // Monday noon after it
    const char* file;
    Stretches held;
};

// When the clock goes forward, local time jumps from 01:59 to 03:00. A window starting at 02:30
// therefore first holds at 03:00, already past its start, and a window of 02:15–02:45 never holds
// at all. When the clock goes back at 03:00 CEST, it reads 02:00 CET, which is before 02:30. The
// window lets go there and holds again from 02:30 CET to 04:00.
TEST(WeeklyBedtime, NightsTheClocksChangeFollowTheLocalClock) {
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2024-03-31 02:00 CET became 03:00 CEST; 2024-10-27 03:00 CEST became 02:00 CET.
    const Moment springFrom{Seconds(1711796400.0)};
    const Moment springTo{Seconds(1711965600.0)};
    const Moment autumnFrom{Seconds(1729936800.0)};
    const Moment autumnTo{Seconds(1730113200.0)};
    // Saturday is off so that no Saturday-evening window overlaps Sunday's early-hours window.
    const char* sundayOwn = R"({"days": {"sat": {"off": true},
                                         "sun": {"start": "02:30", "end": "04:00"}}})";
    const ClockChangeCase cases[] = {
        {"forward, every day",
         springFrom,
         springTo,
         "{}",
         {"Sat 23:30 CET - Sun 08:00 CEST", "Sun 23:30 CEST - Mon 08:00 CEST"}},
        // 02:30 never shows: the window holds from 03:00, when the clock has passed its start.
        {"forward, Sunday's own start in the hour skipped",
         springFrom,
         springTo,
         sundayOwn,
         {"Sun 03:00 CEST - Sun 04:00 CEST"}},
        {"forward, Sunday's whole window in the hour skipped",
         springFrom,
         springTo,
         R"({"days": {"sat": {"off": true}, "sun": {"start": "02:15", "end": "02:45"}}})",
         {}},
        {"back, every day",
         autumnFrom,
         autumnTo,
         "{}",
         {"Sat 23:30 CEST - Sun 08:00 CET", "Sun 23:30 CET - Mon 08:00 CET"}},
        // 02:30 to 03:00 shows twice, and holds both times.
        {"back, Sunday's own window across the hour repeated",
         autumnFrom,
         autumnTo,
         sundayOwn,
         {"Sun 02:30 CEST - Sun 02:00 CET", "Sun 02:30 CET - Sun 04:00 CET"}},
    };
    for (const ClockChangeCase& c : cases) {
        EXPECT_EQ(heldStretches(fromJson(c.file), c.from, c.to), c.held) << c.what;
    }
}

// A shared configuration: Friday and Saturday start after midnight on their own dates, and Sunday
// is off.
const char* const laterAtTheWeekend =
    R"({"days": {"fri": {"start": "00:30", "end": "09:00"},
                 "sat": {"start": "00:30", "end": "10:00"}, "sun": {"off": true}}})";

// The next start comes strictly after now: at exactly Mon 23:30 the answer is Tuesday's start,
// while half a second earlier it is Monday's. Evenings off are skipped, and from Sat noon in the
// shared configuration the next start is Mon 23:30. With every day off there is none. With only
// Monday on, from Mon 23:31 the next start is a full week later.
TEST(WeeklyBedtime, TheNextStartSkipsEveningsOff) {
    ScopedTimeZone utc("UTC0");
    struct Case {
        const char* file;
        Moment now;
        const char* next; // its moment and window, or "none"
    };
    const Case cases[] = {
        {"{}", on(0, 12, 0), "Mon 23:30 UTC 23:30\u201308:00"},
        {"{}", on(0, 23, 30), "Tue 23:30 UTC 23:30\u201308:00"},
        {"{}", on(0, 23, 29) + 59.5s, "Mon 23:30 UTC 23:30\u201308:00"},
        {laterAtTheWeekend, on(3, 23, 40), "Fri 00:30 UTC 00:30\u201309:00"},
        {laterAtTheWeekend, on(4, 12, 0), "Sat 00:30 UTC 00:30\u201310:00"},
        {laterAtTheWeekend, on(5, 12, 0), "Mon 23:30 UTC 23:30\u201308:00"},
        {R"({"days": {"tue": {"off": true}, "wed": {"off": true}, "thu": {"off": true},
                      "fri": {"off": true}, "sat": {"off": true}, "sun": {"off": true}}})",
         on(0, 23, 31), "Mon 23:30 UTC 23:30\u201308:00"},
        {R"({"days": {"mon": {"off": true}, "tue": {"off": true}, "wed": {"off": true},
                      "thu": {"off": true}, "fri": {"off": true}, "sat": {"off": true},
                      "sun": {"off": true}}})",
         on(0, 12, 0), "none"},
    };
    for (const Case& c : cases) {
        const auto next = fromJson(c.file).nextStart(c.now);
        // next carries the moment `at` and the window, whose text() joins start and end with an en
        // dash.
        EXPECT_EQ(next ? label(next->at) + " " + next->window.text() : "none", c.next)
            << label(c.now) << " " << c.file;
    }
    // A week on, to the minute, when every other evening is off.
    const auto weekOn = fromJson(cases[6].file).nextStart(on(0, 23, 31));
    ASSERT_TRUE(weekOn);
    EXPECT_EQ(weekOn->at, on(7, 23, 30));
}

// The window that holds now wins, and when several hold, the one that began later wins. At Fri
// 07:00, Thursday's 23:30–08:00 and Friday's 00:30–09:00 both hold, so 00:30–09:00 is chosen.
// Otherwise the next start counts only if it is near. From Fri noon, Saturday's 00:30 start is
// 12.5 h away and counts. From Sat noon, Monday's 23:30 start is 35.5 h away, so the answer is
// none.
TEST(WeeklyBedtime, TonightIsTheWindowThatHoldsOrElseTheNextWithinADay) {
    ScopedTimeZone utc("UTC0");
    struct Case {
        const char* file;
        Moment now;
        const char* tonight;
    };
    const Case cases[] = {
        {"{}", on(0, 12, 0), "23:30\u201308:00"},
        {"{}", on(1, 3, 0), "23:30\u201308:00"},
        {"{}", on(0, 23, 30), "23:30\u201308:00"},
        // Thursday's window and Friday's both hold; Friday's began later.
        {laterAtTheWeekend, on(4, 7, 0), "00:30\u201309:00"},
        {laterAtTheWeekend, on(4, 8, 30), "00:30\u201309:00"},
        {laterAtTheWeekend, on(4, 12, 0), "00:30\u201310:00"},
        {laterAtTheWeekend, on(5, 12, 0), "none"},
        {laterAtTheWeekend, on(6, 12, 0), "none"},
        {laterAtTheWeekend, on(0, 0, 30), "23:30\u201308:00"},
        {R"({"days": {"sun": {"off": true}}})", on(6, 7, 0), "23:30\u201308:00"},
        {R"({"days": {"sun": {"off": true}}})", on(6, 8, 0), "none"},
    };
    for (const Case& c : cases) {
        const auto tonight = fromJson(c.file).tonight(c.now);
        EXPECT_EQ(tonight ? tonight->text() : "none", c.tonight) << label(c.now) << " " << c.file;
    }
}

// The text gives the top-level window first. Then, Monday first, it names each day whose row
// differs, with its full name and either its window or "off". A day marked off reads "off" even
// when it also sets a start, as Monday's 21:00 shows. Sunday's end of 06:30 with the top-level
// start gives "Sunday 22:00–06:30".
TEST(WeeklyBedtime, TheScheduleTextNamesTheEveningsThatDifferMondayFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "23:30\u201308:00"},
        {laterAtTheWeekend, "23:30\u201308:00; Friday 00:30\u201309:00; "
                            "Saturday 00:30\u201310:00; Sunday off"},
        {R"({"start": "22:00", "days": {"sun": {"end": "06:30"}, "mon": {"start": "21:00",
            "off": true}}})",
         "22:00\u201308:00; Monday off; Sunday 22:00\u201306:30"},
    };
    for (const auto& [file, text] : cases) {
        EXPECT_EQ(fromJson(file).scheduleText(), text) << file;
    }
}

} // namespace
} // namespace vesperlock

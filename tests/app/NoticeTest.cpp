/*
 * Checks the desktop notices posted before the overlay comes and before a grace period ends, along
 * with the tray's tooltip and toggle title. Each case runs the app on a manual clock and reads
 * delegate->notices(). It writes a configuration, sets the clock and launches, then moves the
 * clock forward so that ticks decide what to post. By these cases' expectations, withCode() gives
 * a 23:30–08:00 window and five minutes of grace.
 */
#include "tests/app/AppFixture.h"

#include <QSystemTrayIcon>

#include <functional>

namespace vesperlock::test {
namespace {

class NoticeTest : public AppFixture {
protected:
    // The notices posted so far, each as "summary @ HH:MM" of the moment the overlay comes.
    std::vector<std::string> posted() const {
        std::vector<std::string> result;
        for (const Notice& notice : delegate->notices()) {
            // overlayAt holds whole seconds since the epoch; LocalTime::at turns that into the
            // local hour and minute.
            const auto local = LocalTime::at(Moment(std::chrono::seconds(notice.overlayAt)));
            char time[16];
            // Zero-padded, so hour 0 and minute 5 print as "00:05".
            std::snprintf(time, sizeof time, "%02d:%02d", local->hour, local->minute);
            result.push_back(notice.summary + " @ " + time);
        }
        return result;
    }
    void startingAt(const char* start) {
        SleepConfig config = withCode();
        config.start = start;
        writeConfig(config);
    }
};

using Posted = std::vector<std::string>;

TEST_F(NoticeTest, EachNoticeComesOnceAndOnlyWhenTheOverlayWill) {
    struct Step {
        Moment at;                    // wall-clock moment to run to
        std::function<void()> action; // then done, if any
        Posted posted;                // all notices so far
    };
    struct Case {
        const char* what;
        Moment launch;
        std::function<std::vector<Step>()> steps;
    };
    const Posted none;
    const Posted ten = {"Bedtime in 10 minutes @ 23:30"};
    const Posted both = {"Bedtime in 10 minutes @ 23:30", "Bedtime in 1 minute @ 23:30"};
    // With a 23:30 start, the ten-minute notice falls due at 23:20 and the last-minute one at
    // 23:29, and both name 23:30.
    const Case cases[] = {
        {"the window across midnight", at(23, 15),
         [&] {
             return std::vector<Step>{{at(23, 19) + 59s, {}, none},
                                      {at(23, 20), {}, ten},
                                      {at(23, 28) + 59s, {}, ten},
                                      {at(23, 29), {}, both},
                                      {at(23, 31), {}, both}};
         }},
        {"started inside the ten minutes", at(23, 25),
         [&] {
             const Posted five = {"Bedtime in 5 minutes @ 23:30"};
             // Launched at 23:25, the early notice says five minutes at once instead of ten, and
             // the last-minute notice still follows at 23:29.
             return std::vector<Step>{{at(23, 25), {}, five}, {at(23, 29), {}, {five[0], both[1]}}};
         }},
        {"the start moved between the two notices", at(23, 15),
         [&] {
             // Once the start moves to 23:40 at 23:22, nothing more comes for 23:30; the ten- and
             // one-minute notices for 23:40 follow at 23:30 and 23:39.
             return std::vector<Step>{
                 {at(23, 22), [this] { startingAt("23:40"); }, ten},
                 {at(23, 29) + 30s, {}, ten},
                 {at(23, 30), {}, {ten[0], "Bedtime in 10 minutes @ 23:40"}},
                 {at(23, 39),
                  {},
                  {ten[0], "Bedtime in 10 minutes @ 23:40", "Bedtime in 1 minute @ 23:40"}}};
         }},
        {"paused", at(23, 15),
         [&] {
             // Toggling at 23:16 pauses the schedule, so nothing is posted through 23:31.
             return std::vector<Step>{{at(23, 16), [this] { choose("toggle"); }, none},
                                      {at(23, 31), {}, none}};
         }},
        {"the clock set on, then back", at(23, 15),
         [&] {
             // Set on into the last minute: only the notice that applies then. Set back: the
             // ten-minute one comes when it applies, the last-minute one is not posted twice.
             const Posted last = {"Bedtime in 1 minute @ 23:30"};
             // After the jump back to 23:15, running to 23:29:01 passes 23:20, so the ten-minute
             // notice is added after the earlier last-minute one.
             return std::vector<Step>{
                 {at(23, 16), [this] { clock.setNow(at(23, 29) + 30s); }, last},
                 {at(23, 29) + 40s, [this] { clock.setNow(at(23, 15)); }, last},
                 {at(23, 29) + 1s, {}, {last[0], ten[0]}},
                 {at(23, 31), {}, {last[0], ten[0]}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startingAt("23:30");
        clock.setNow(c.launch);
        launch();
        for (const Step& step : c.steps()) {
            clock.advanceTo(step.at);
            if (step.action) {
                step.action();
                // One more second lets a tick see the action before the check.
                clock.advance(1s);
            }
            EXPECT_EQ(posted(), step.posted)
                << "at " << (step.at - at(23, 0)).count() << " s after 23:00";
        }
        // Destroys this case's delegate, so the next launch builds a fresh one with an empty
        // notice list.
        delegate.reset();
    }
}

// In these cases on(0, …) is the Monday evening whose row they edit and on(1, …) the Tuesday after
// it; a start after midnight is read from the following day's row.
TEST_F(NoticeTest, NoticesComeOnlyBeforeAnEveningsOwnBedtime) {
    using std::chrono::Monday;
    using std::chrono::Tuesday;
    struct Case {
        const char* what;
        std::function<void(SleepConfig&)> days;
        Moment launch;
        Moment runTo;
        Posted posted;
        const char* until; // the wake time the notices name
        bool overlay;      // at runTo
    };
    const Posted atHalfPastMidnight = {"Bedtime in 10 minutes @ 00:30",
                                       "Bedtime in 1 minute @ 00:30"};
    const Case cases[] = {
        {"an evening off",
         [](SleepConfig& c) { c.day(Monday).off = true; },
         on(0, 23, 15),
         on(1, 0, 30),
         {},
         "",
         false},
        {"an evening's own bedtime",
         [](SleepConfig& c) { c.day(Monday).start = "22:00"; },
         on(0, 21, 45),
         on(0, 22, 1),
         {"Bedtime in 10 minutes @ 22:00", "Bedtime in 1 minute @ 22:00"},
         "08:00",
         true},
        {"a bedtime after midnight on the next day's row",
         [](SleepConfig& c) {
             // Monday off and Tuesday starting at 00:30 leave one window, entered at 00:30 on day
             // 1, with notices at 00:20 and 00:29 and the end taken from Tuesday's row.
             c.day(Monday).off = true;
             c.day(Tuesday) = {"00:30", "07:00"};
         },
         on(0, 23, 15), on(1, 0, 31), atHalfPastMidnight, "07:00", true},
        // The overlay is up from 23:30 and stays: nothing comes at 00:30.
        {"a start the evening before already covers",
         [](SleepConfig& c) {
             c.day(Tuesday) = {"00:30", "07:00"};
         },
         on(0, 23, 45),
         on(1, 0, 31),
         {},
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepConfig config = withCode();
        c.days(config);
        writeConfig(config);
        clock.setNow(c.launch);
        launch();
        clock.advanceTo(c.runTo);
        EXPECT_EQ(posted(), c.posted);
        for (const Notice& notice : delegate->notices()) {
            // Every notice names the wake time of the window it announces; when no notice is
            // posted the loop checks nothing and until goes unused.
            EXPECT_NE(notice.body.find(std::string("covered until ") + c.until + "."),
                      std::string::npos)
                << notice.body;
        }
        EXPECT_EQ(overlayShown(), c.overlay);
        delegate.reset();
    }
}

TEST_F(NoticeTest, TheEarlyNoticeSaysTheMinutesLeftRoundedUpAndComesOnce) {
    struct Case {
        Seconds left;  // before the 23:30 start at launch
        Posted posted; // by 23:31
    };
    const std::string last = "Bedtime in 1 minute @ 23:30";
    // The early notice rounds the time left up to whole minutes: 570 s is 9.5 minutes and says 10,
    // 150 s says 3 and 61 s says 2. At 30 s the last minute has already begun, so only that notice
    // comes.
    const Case cases[] = {
        {600s, {"Bedtime in 10 minutes @ 23:30", last}},
        {570s, {"Bedtime in 10 minutes @ 23:30", last}},
        {150s, {"Bedtime in 3 minutes @ 23:30", last}},
        {61s, {"Bedtime in 2 minutes @ 23:30", last}},
        {30s, {last}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left.count() << " s left");
        writeConfig(withCode());
        // Launch falls exactly c.left before the 23:30 start.
        clock.setNow(at(23, 30) - c.left);
        launch();
        clock.advanceTo(at(23, 31));
        EXPECT_EQ(posted(), c.posted);
        delegate.reset();
    }
}

TEST_F(NoticeTest, TheGraceNoticeComesOnceWhileItsEndJitters) {
    // The end on the wall clock is worked out afresh at every tick from two clocks, which stray
    // from each other: here by `offset` at the nth tick after the code.
    struct Case {
        const char* what;
        std::function<Seconds(int)> offset;
    };
    const Case cases[] = {
        {"drifting by a microsecond a tick", [](int tick) { return Seconds(tick * 1e-6); }},
        {"a few milliseconds either side of a rounding boundary",
         [](int tick) { return Seconds(tick % 2 == 0 ? 0.004 : -0.004); }},
        {"stepped by a fraction of a second in the last minute",
         [](int tick) { return Seconds(tick < 270 ? 0.0 : 0.3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(withCode()); // five minutes of grace
        clock.setNow(at(23, 45));
        // The fixed gap between the two clocks at launch; adding it to the elapsed clock later
        // gives a wall time in step with it, and each case then adds its own stray.
        const Seconds wallMinusElapsed =
            clock.now().time_since_epoch() - clock.elapsed().time_since_epoch();
        launch();
        // Half a second past the tick, so that the end lies on a boundary of whole seconds.
        clock.advance(0.5s);
        // The code goes in at 23:45:00.5, so the five minutes of grace end at 23:50:00.5 on the
        // wall clock.
        enterCode(code);
        // Ticks run to 330 s after the code, 30 s past the end of grace, with the wall clock reset
        // from the elapsed clock before every tick.
        for (int tick = 1; tick <= 330; ++tick) {
            clock.setNow(
                Moment(wallMinusElapsed + clock.elapsed().time_since_epoch() + c.offset(tick)));
            clock.advance(1s);
        }
        // A single notice for the whole run: an end that is recomputed and shifts slightly is not
        // taken as a new grace period.
        EXPECT_EQ(posted(), Posted{"Grace ends in 1 minute @ 23:50"});
        delegate.reset();
    }
}

TEST_F(NoticeTest, AGracePeriodGetsItsOwnNoticeAndSilencesTheStartItCovers) {
    struct Case {
        const char* what;
        std::int64_t graceMinutes;
        Moment unlockAt;
        Posted posted; // by 01:00
    };
    // A one-minute grace is expected to post nothing at all.
    const Case cases[] = {
        // Sixty minutes from 23:05 cover the start at 23:30; the overlay comes back at 00:05.
        {"spanning the start", 60, at(23, 5), {"Grace ends in 1 minute @ 00:05"}},
        {"one minute long", 1, at(23, 45), {}},
        // From 07:30, thirty minutes end at 08:00, outside the window: nothing comes back.
        {"ending after the window", 30, at(7, 30) + 86400s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepConfig config = withCode();
        config.graceMinutes = c.graceMinutes;
        writeConfig(config);
        // Before 23:30 the overlay is up only under a permanent preview, which lets the code be
        // entered; at 23:45 and at 07:30 the window itself raises the overlay.
        environment.set("VESPERLOCK_PREVIEW", c.unlockAt < at(23, 30) ? "1" : "0");
        clock.setNow(c.unlockAt);
        launch();
        enterCode(code);
        // Dropping the preview after the unlock leaves the rest of the run to the schedule alone.
        environment.unset("VESPERLOCK_PREVIEW");
        // Ninety minutes reach past each grace end; for example, a 23:05 unlock runs to 00:35,
        // past the 00:05 return.
        clock.advanceTo(c.unlockAt + 90min);
        EXPECT_EQ(posted(), c.posted);
        delegate.reset();
    }
}

TEST_F(NoticeTest, ANoticeSaysWhenTheOverlayComesAndHowToGetPastIt) {
    writeConfig(withCode());
    clock.setNow(at(23, 25));
    launch();
    ASSERT_EQ(delegate->notices().size(), 1u);
    const Notice& notice = delegate->notices().front();
    EXPECT_EQ(notice.summary, "Bedtime in 5 minutes");
    // The body names the start, the end and the grace length, five minutes here.
    EXPECT_EQ(notice.body, "At 23:30 the screens will be covered until 08:00. Type your code "
                           "for 5 more minutes, or press Ctrl+Q to quit Vesperlock.");
}

TEST_F(NoticeTest, TheTrayTooltipSaysTheStateInOneLine) {
    writeConfig(withCode());
    launch(); // noon
    // A lambda, so each call reads the tooltip as it is at that moment.
    const auto tooltip = [this] { return delegate->tray()->icon()->toolTip().toStdString(); };
    EXPECT_EQ(tooltip(), "Bedtime 23:30\u201308:00");
    // Setting the clock and then advancing one second lets a tick update the tooltip.
    clock.setNow(at(23, 44) + 30s);
    clock.advance(1s);
    EXPECT_EQ(tooltip(), "Bedtime now");
    enterCode(code);
    clock.advance(1s);
    // The code went in at 23:44:31, so five minutes of grace end at 23:49:31, shown to the minute
    // as 23:49.
    EXPECT_EQ(tooltip(), "Grace until 23:49");
    ASSERT_TRUE(choose("toggle"));
    // Pausing is accepted during grace.
    EXPECT_EQ(tooltip(), "Paused");
}

TEST_F(NoticeTest, TheTrayTellsTheWindowInForceThroughTheWeek) {
    // Later into Friday and into Saturday, Sunday evening off.
    SleepConfig config = withCode();
    config.day(std::chrono::Friday) = {"00:30", "09:00"};
    config.day(std::chrono::Saturday) = {"00:30", "10:00"};
    config.day(std::chrono::Sunday).off = true;
    writeConfig(config);
    launch();
    struct Step {
        Moment at;
        const char* tooltip;
        const char* title;
    };
    // Inside a window the title asks for the code to pause instead of a click, as at 08:30 on day
    // 4 within 00:30–09:00; at 00:30 on day 7 the coming 23:30 window is shown again.
    const Step steps[] = {
        {on(0, 12, 0), "Bedtime 23:30\u201308:00",
         "Enabled \u00B7 23:30\u201308:00 (click to pause)"},
        {on(4, 8, 30), "Bedtime now", "Enabled \u00B7 00:30\u201309:00 (enter the code to pause)"},
        {on(4, 12, 0), "Bedtime 00:30\u201310:00",
         "Enabled \u00B7 00:30\u201310:00 (click to pause)"},
        {on(5, 12, 0), "No bedtime tonight", "Enabled \u00B7 no bedtime tonight (click to pause)"},
        // Monday's window starts more than a day later.
        {on(6, 22, 0), "No bedtime tonight", "Enabled \u00B7 no bedtime tonight (click to pause)"},
        {on(7, 0, 30), "Bedtime 23:30\u201308:00",
         "Enabled \u00B7 23:30\u201308:00 (click to pause)"},
    };
    for (const Step& step : steps) {
        clock.setNow(step.at);
        clock.advance(1s);
        EXPECT_EQ(delegate->tray()->icon()->toolTip().toStdString(), step.tooltip) << step.title;
        EXPECT_EQ(toggleTitle(), step.title);
    }
}

// A preview from the menu shows "Preview" only until it ends, within the 11 seconds, while
// VESPERLOCK_PREVIEW=1 keeps it up. In either kind, a window in force shows "Bedtime now" instead.
// A menu preview started at 23:29:55 ends at 23:30:06, inside the window.
TEST_F(NoticeTest, TheTrayTooltipSaysAPreviewButTheBedtimeWhereItHolds) {
    struct Case {
        const char* what;
        bool permanent; // VESPERLOCK_PREVIEW=1, otherwise the menu's preview
        Moment launch;
        const char* during; // the tooltip at once
        const char* later;  // 11 seconds on, when the menu's preview is over
    };
    const char* const bedtime = "Bedtime now";
    const Case cases[] = {
        {"the menu's preview", false, at(12, 0), "Preview", "Bedtime 23:30\u201308:00"},
        {"the menu's preview at bedtime", false, at(23, 45), bedtime, bedtime},
        {"the menu's preview running into the bedtime", false, at(23, 29) + 55s, "Preview",
         bedtime},
        {"VESPERLOCK_PREVIEW", true, at(12, 0), "Preview", "Preview"},
        {"VESPERLOCK_PREVIEW at bedtime", true, at(23, 45), bedtime, bedtime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(withCode());
        environment.set("VESPERLOCK_PREVIEW", c.permanent ? "1" : "0");
        clock.setNow(c.launch);
        launch();
        if (!c.permanent) {
            ASSERT_TRUE(choose("preview"));
        }
        const auto tooltip = [this] { return delegate->tray()->icon()->toolTip().toStdString(); };
        EXPECT_EQ(tooltip(), c.during);
        clock.advance(11s);
        EXPECT_EQ(tooltip(), c.later);
        delegate.reset();
    }
}

} // namespace
} // namespace vesperlock::test

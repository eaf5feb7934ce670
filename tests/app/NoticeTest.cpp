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
            const auto local = LocalTime::at(notice.overlayAt);
            char time[16];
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
        double at;                    // wall-clock moment to run to
        std::function<void()> action; // then done, if any
        Posted posted;                // all notices so far
    };
    struct Case {
        const char* what;
        double launch;
        std::function<std::vector<Step>()> steps;
    };
    const Posted none;
    const Posted ten = {"Bedtime in 10 minutes @ 23:30"};
    const Posted both = {"Bedtime in 10 minutes @ 23:30", "Bedtime in 1 minute @ 23:30"};
    const Case cases[] = {
        {"the window across midnight", at(23, 15),
         [&] {
             return std::vector<Step>{{at(23, 19) + 59, {}, none},
                                      {at(23, 20), {}, ten},
                                      {at(23, 28) + 59, {}, ten},
                                      {at(23, 29), {}, both},
                                      {at(23, 31), {}, both}};
         }},
        {"started inside the ten minutes", at(23, 25),
         [&] {
             return std::vector<Step>{{at(23, 25), {}, ten}, {at(23, 29), {}, both}};
         }},
        {"the start moved between the two notices", at(23, 15),
         [&] {
             return std::vector<Step>{
                 {at(23, 22), [this] { startingAt("23:40"); }, ten},
                 {at(23, 29) + 30, {}, ten},
                 {at(23, 30), {}, {ten[0], "Bedtime in 10 minutes @ 23:40"}},
                 {at(23, 39),
                  {},
                  {ten[0], "Bedtime in 10 minutes @ 23:40", "Bedtime in 1 minute @ 23:40"}}};
         }},
        {"paused", at(23, 15),
         [&] {
             return std::vector<Step>{{at(23, 16), [this] { choose(firstTitle()); }, none},
                                      {at(23, 31), {}, none}};
         }},
        {"the clock set on, then back", at(23, 15),
         [&] {
             // Set on into the last minute: only the notice that applies then. Set back: the
             // ten-minute one comes when it applies, the last-minute one is not posted twice.
             const Posted last = {"Bedtime in 1 minute @ 23:30"};
             return std::vector<Step>{{at(23, 16), [this] { clock.setNow(at(23, 29) + 30); }, last},
                                      {at(23, 29) + 40, [this] { clock.setNow(at(23, 15)); }, last},
                                      {at(23, 29) + 1, {}, {last[0], ten[0]}},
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
                clock.advance(1);
            }
            EXPECT_EQ(posted(), step.posted) << "at " << step.at - at(23, 0) << " s after 23:00";
        }
        delegate.reset();
    }
}

TEST_F(NoticeTest, AGracePeriodGetsItsOwnNoticeAndSilencesTheStartItCovers) {
    struct Case {
        const char* what;
        std::int64_t graceMinutes;
        double unlockAt;
        Posted posted; // by 01:00
    };
    const Case cases[] = {
        // Sixty minutes from 23:05 cover the start at 23:30; the overlay comes back at 00:05.
        {"spanning the start", 60, at(23, 5), {"Grace ends in 1 minute @ 00:05"}},
        {"one minute long", 1, at(23, 45), {}},
        // From 07:30, thirty minutes end at 08:00, outside the window: nothing comes back.
        {"ending after the window", 30, at(7, 30) + 86400, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepConfig config = withCode();
        config.graceMinutes = c.graceMinutes;
        writeConfig(config);
        environment.set("VESPERLOCK_PREVIEW", c.unlockAt < at(23, 30) ? "1" : "0");
        clock.setNow(c.unlockAt);
        launch();
        enterCode(code);
        environment.unset("VESPERLOCK_PREVIEW");
        clock.advanceTo(c.unlockAt + 90 * 60);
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
    EXPECT_EQ(notice.summary, "Bedtime in 10 minutes");
    EXPECT_EQ(notice.body, "At 23:30 the screens will be covered until 08:00. Type your code "
                           "for 5 more minutes, or press Ctrl+Q to quit Vesperlock.");
}

TEST_F(NoticeTest, TheTrayTooltipSaysTheStateInOneLine) {
    writeConfig(withCode());
    launch(); // noon
    const auto tooltip = [this] { return delegate->item()->toolTip().toStdString(); };
    EXPECT_EQ(tooltip(), "Bedtime 23:30\u201308:00");
    clock.setNow(at(23, 44) + 30);
    clock.advance(1);
    EXPECT_EQ(tooltip(), "Bedtime now");
    enterCode(code);
    clock.advance(1);
    EXPECT_EQ(tooltip(), "Grace until 23:49");
    ASSERT_TRUE(choose(firstTitle()));
    EXPECT_EQ(tooltip(), "Paused");
}

} // namespace
} // namespace vesperlock::test

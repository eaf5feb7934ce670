/*
 * Steps the fake clock through the delegate's one-second tick to pin how the overlay follows the
 * config file, the weekly schedule, pause, previews and the grace period after a correct code.
 * Each tick rereads the file, rebuilds the overlay only when the config differs and otherwise just
 * refreshes it. Grace and preview lengths hold whatever the wall clock does, and a tick shows or
 * hides the overlay at the first whole second from launch at or after their end. While the overlay
 * is up, only the code or quitting lifts it.
 */
#include "tests/app/AppFixture.h"

#include <QLabel>

#include <functional>
#include <limits>

namespace vesperlock::test {
namespace {

using TickTest = AppFixture;

// Default config with only the grace length changed, to pass through withCode.
SleepConfig graceOf(std::int64_t minutes) {
    SleepConfig config;
    config.graceMinutes = minutes;
    return config;
}

// The two lines a single show prints, one per screen.
const std::vector<std::string> shownTags = {"OVERLAY screen=0", "OVERLAY screen=1"};

TEST_F(TickTest, UnchangedFileInTheWindowBuildsOnceThenOnlyRefreshes) {
    writeConfig(withCode());
    clock.setNow(at(23, 45));
    launch();
    const std::vector<OverlayWindow*> windows = delegate->overlay().windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(delegate->overlay().clockLabel()->text(), "23:45");

    // 90 seconds after 23:45:00 is 23:46:30, so the label reads 23:46; the same window pointers
    // and no new tags show nothing was rebuilt.
    clock.advance(90s);
    EXPECT_EQ(delegate->overlay().windows(), windows);
    EXPECT_EQ(output.outputTags(), shownTags);
    // The tick refreshed the clock.
    EXPECT_EQ(delegate->overlay().clockLabel()->text(), "23:46");
}

TEST_F(TickTest, AChangedFileRebuildsTheOverlayWithinOneTick) {
    struct Case {
        const char* what;
        void (*change)(SleepConfig&);
    };
    // One field changed per case, each enough on its own to force a rebuild.
    const Case cases[] = {
        {"message", [](SleepConfig& c) { c.message = "Lights out"; }},
        {"digest", [](SleepConfig& c) { c.passcodeSHA256 = SleepConfig::hash("new code"); }},
        {"grace", [](SleepConfig& c) { c.graceMinutes = 7; }},
    };
    clock.setNow(at(23, 45));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepConfig config = withCode();
        writeConfig(config);
        launch();
        const std::size_t before = output.outputLines().size();

        c.change(config);
        writeConfig(config);
        clock.advance(1s);
        const auto lines = output.outputLines();
        // A rebuild prints exactly three lines: a hide, then a show per screen.
        ASSERT_EQ(lines.size(), before + 3);
        EXPECT_EQ(lines[before], "OVERLAY hidden");
        EXPECT_TRUE(lines[before + 1].starts_with("OVERLAY screen=0"));
        EXPECT_TRUE(lines[before + 2].starts_with("OVERLAY screen=1"));
        EXPECT_EQ(delegate->overlay().config, config);
        EXPECT_EQ(delegate->config(), config);
        if (std::string(c.what) == "message") {
            EXPECT_EQ(delegate->overlay().messageLabel()->text(), "Lights out");
        }

        // Stable again afterwards.
        clock.advance(3s);
        EXPECT_EQ(output.outputLines().size(), before + 3);
        delegate.reset();
    }
}

TEST_F(TickTest, AfterADigestChangeOnlyTheNewCodeUnlocks) {
    writeConfig(withCode());
    clock.setNow(at(23, 45));
    launch();
    SleepConfig changed;
    changed.passcodeSHA256 = SleepConfig::hash("brand new");
    writeConfig(changed);
    clock.advance(1s);

    // The code from withCode no longer matches the new digest, so nothing unlocks and no UNLOCK
    // line is printed.
    enterCode(code);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(output.count("UNLOCK"), 0u);
    enterCode("brand new");
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output.count("UNLOCK graceSeconds="), 1u);
}

TEST_F(TickTest, DeletingTheFileBringsBackTheDefaults) {
    SleepConfig config = withCode();
    config.start = "10:00";
    config.end = "14:00";
    config.message = "Nap";
    writeConfig(config);
    launch(); // noon: inside 10:00-14:00
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(toggleTitle(), "Enabled \u00B7 10:00\u201314:00 (enter the code to pause)");

    // Removing the file, not writing defaults, is what the next tick turns back into
    // SleepConfig{}.
    std::filesystem::remove(configPath());
    clock.advance(1s);
    EXPECT_EQ(delegate->config(), SleepConfig{});
    EXPECT_EQ(delegate->overlay().config, SleepConfig{});
    EXPECT_FALSE(overlayShown()) << "noon lies outside the default window";
    // The suffix tracks the overlay: "enter the code" while it is up, "click" once it is hidden.
    EXPECT_EQ(toggleTitle(), "Enabled \u00B7 23:30\u201308:00 (click to pause)");
    EXPECT_EQ(output.outputLines().back(), "OVERLAY hidden");
}

TEST_F(TickTest, UnreadableFileCountsAsDefaultsInsideTheDefaultWindow) {
    writeRaw("{ not json");
    // 00:30 lies inside the default 23:30–08:00 window, so an unparsable file still locks.
    clock.setNow(at(0, 30));
    launch();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(delegate->config(), SleepConfig{});
    // The empty default digest: no code unlocks.
    enterCode(code);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(output.count("UNLOCK"), 0u);
}

TEST_F(TickTest, TheOverlayFollowsEachEveningThroughTheWeek) {
    using std::chrono::Friday;
    using std::chrono::Saturday;
    using std::chrono::Sunday;
    struct Case {
        const char* what;
        std::function<void(SleepConfig&)> days;
        // Each moment is set on the wall clock and a tick one second later decides; by the first
        // case's comment, days 5, 6 and 7 are Saturday, Sunday and Monday.
        std::vector<std::pair<Moment, bool>> shown; // in order
    };
    const Case cases[] = {
        // Saturday's 23:30 window still holds on Sunday morning, whatever Sunday's evening is.
        {"an evening off after a window across midnight",
         [](SleepConfig& c) { c.day(Sunday).off = true; },
         {{on(5, 23, 29), false},
          {on(5, 23, 30), true},
          {on(6, 7, 59), true},
          {on(6, 8, 0), false},
          {on(6, 23, 45), false},
          {on(7, 0, 30), false},
          {on(7, 23, 30), true}}},
        // Friday night's bedtime after midnight, on Saturday's row; Saturday's evening then has
        // no window of its own.
        {"a bedtime after midnight on the next day's row",
         [](SleepConfig& c) {
             // With Friday's evening off, the window that ends at 08:00 on day 4 is the last until
             // Saturday's row begins.
             c.day(Friday).off = true;
             // Saturday's row starts after midnight, so it covers early Saturday from 00:30 to
             // 10:00 and leaves Saturday evening with nothing.
             c.day(Saturday) = {"00:30", "10:00"};
         },
         {{on(3, 23, 45), true},
          {on(4, 7, 59), true},
          {on(4, 8, 0), false},
          {on(4, 23, 45), false},
          {on(5, 0, 29), false},
          {on(5, 0, 30), true},
          {on(5, 9, 59), true},
          {on(5, 10, 0), false},
          {on(5, 23, 45), false},
          {on(6, 23, 30), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepConfig config;
        c.days(config);
        writeConfig(config);
        launch();
        for (const auto& [moment, shown] : c.shown) {
            // setNow only moves the wall clock; the advance fires a tick that reads it.
            clock.setNow(moment);
            clock.advance(1s);
            EXPECT_EQ(overlayShown(), shown) << LocalTime::at(moment)->text() << " on day "
                                             << (moment - midnight) / std::chrono::days(1);
        }
        delegate.reset();
    }
}

TEST_F(TickTest, OutsideTheOverlayPauseHoldsItBackAndResumeBringsItAtOnce) {
    clock.setNow(at(23, 29));
    launch();
    ASSERT_FALSE(overlayShown());

    ASSERT_TRUE(choose("toggle"));
    EXPECT_FALSE(delegate->enabled());
    EXPECT_EQ(toggleTitle(), "Paused (click to enable)");
    // 23:29 plus 90 seconds is 23:30:30, inside the window, yet the pause keeps the overlay
    // hidden.
    clock.advance(90s); // into the window
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(toggleTitle(), "Paused (click to enable)");

    ASSERT_TRUE(choose("toggle"));
    EXPECT_TRUE(delegate->enabled());
    // Resuming applies the state at once rather than at the next tick.
    EXPECT_TRUE(overlayShown()) << "at once, not at the next tick";
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1"}));
}

// A shell may show the tray above the overlay (GNOME's overview, a panel that comes up): its menu
// must give no way around the code. Quitting stays, as Ctrl+Q does.
TEST_F(TickTest, WhileTheOverlayIsUpOnlyTheCodeOrQuittingLiftsIt) {
    struct Case {
        const char* name;
        bool environmentPreview;
    };
    // Once for a window-driven overlay at 23:45 and once for the environment preview at noon,
    // which no code lifts, so that case skips the unlock.
    for (const Case c : {Case{"the bedtime window", false}, Case{"VESPERLOCK_PREVIEW", true}}) {
        SCOPED_TRACE(c.name);
        writeConfig(withCode());
        if (c.environmentPreview) {
            environment.set("VESPERLOCK_PREVIEW", "1");
        }
        clock.setNow(c.environmentPreview ? at(12, 0) : at(23, 45));
        launch();
        ASSERT_TRUE(overlayShown());
        QAction* toggle = delegate->tray()->action("toggle");
        QAction* preview = delegate->tray()->action("preview");
        EXPECT_FALSE(toggle->isEnabled());
        EXPECT_FALSE(preview->isEnabled());
        EXPECT_EQ(toggleTitle(), "Enabled \u00B7 23:30\u201308:00 (enter the code to pause)");
        EXPECT_EQ(title(preview), "Preview (not while the overlay is up)");
        QAction* settings = delegate->tray()->action("settings");
        EXPECT_FALSE(settings->isEnabled());
        EXPECT_EQ(title(settings), "Settings\u2026 (not while the overlay is up)");
        EXPECT_TRUE(delegate->tray()->action("quit")->isEnabled());

        // Neither the items nor the commands behind them (a tray host may ignore the state).
        const std::size_t hidden = output.count("OVERLAY hidden");
        // The menu item, the direct toggle and showPreview calls and a tick must all leave the
        // overlay up and print no hide, since a tray host may still deliver a disabled item.
        ASSERT_TRUE(choose("toggle"));
        delegate->toggle();
        delegate->showPreview();
        clock.advance(1s);
        EXPECT_TRUE(delegate->enabled());
        EXPECT_TRUE(overlayShown());
        EXPECT_EQ(output.count("OVERLAY hidden"), hidden);

        if (!c.environmentPreview) {
            // The code lifts it, and the items work again at once.
            enterCode(code);
            EXPECT_FALSE(overlayShown());
            EXPECT_TRUE(toggle->isEnabled());
            EXPECT_TRUE(preview->isEnabled());
            EXPECT_EQ(toggleTitle(), "Enabled \u00B7 23:30\u201308:00 (click to pause)");
            EXPECT_EQ(title(preview), "Preview (10 seconds)");
            EXPECT_TRUE(settings->isEnabled());
            EXPECT_EQ(title(settings), "Settings\u2026");
        }
        // Quit stays enabled and exits with 0 even with the overlay up.
        ASSERT_TRUE(choose("quit"));
        EXPECT_EQ(exits, std::vector<int>{0});
        delegate.reset();
        // Flushes deferred deletions so the first case's windows are gone before the second
        // launch.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        exits.clear();
        environment.unset("VESPERLOCK_PREVIEW");
    }
}

TEST_F(TickTest, MenuPreviewOutsideTheWindowShowsForTenToElevenSeconds) {
    launch(); // noon
    // Launched at noon; the preview starts half a second after a tick.
    clock.advance(0.5s);
    ASSERT_TRUE(choose("preview"));
    const Moment started = clock.now();
    EXPECT_TRUE(overlayShown()) << "shown at once, not at the next tick";

    // Started at 0.5 s, it ends at 10.5 s; the tick at 10 s keeps it and the one at 11 s hides it,
    // so it is visible for 10 to 11 seconds.
    clock.advanceTo(started + 9.99s);
    EXPECT_TRUE(overlayShown());
    clock.advanceTo(started + 11s);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1", "OVERLAY hidden"}));
}

TEST_F(TickTest, APreviewAskedForDuringOneEndsWithTheFirst) {
    launch();
    clock.advance(0.5s);
    ASSERT_TRUE(choose("preview"));
    const Moment first = clock.now();
    clock.advance(5s);
    // Asked for while the overlay is up, the second preview is refused rather than extending or
    // restarting the first.
    ASSERT_TRUE(choose("preview"));
    clock.advanceTo(first + 9.9s);
    EXPECT_TRUE(overlayShown());
    clock.advanceTo(first + 11s);
    EXPECT_FALSE(overlayShown()) << "the overlay is up: the second preview is not taken";
    EXPECT_EQ(output.count("OVERLAY screen=0"), 1u);
}

TEST_F(TickTest, PreviewWhilePausedShowsNothingUntilResumed) {
    launch();
    clock.advance(0.5s);
    ASSERT_TRUE(choose("toggle")); // pause
    // Paused, a preview starts its length but shows nothing.
    ASSERT_TRUE(choose("preview"));
    EXPECT_FALSE(overlayShown());
    clock.advance(3s);
    EXPECT_FALSE(overlayShown());
    // Resumed before the preview ends: the rest of it shows.
    ASSERT_TRUE(choose("toggle"));
    // Resumed at 3.5 s of a preview that ends at 10.5 s; eight more seconds reach 11.5 s, past the
    // 11 s tick that hides it.
    EXPECT_TRUE(overlayShown());
    clock.advance(8s);
    EXPECT_FALSE(overlayShown());
}

TEST_F(TickTest, PreviewDuringGraceShowsNothing) {
    writeConfig(withCode());
    clock.setNow(at(23, 45));
    launch();
    enterCode(code);
    ASSERT_FALSE(overlayShown());
    // During grace a preview is not shown, and its ten seconds then pass without a show.
    ASSERT_TRUE(choose("preview"));
    EXPECT_FALSE(overlayShown());
    clock.advance(12s);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output.count("OVERLAY screen=0"), 1u);
}

TEST_F(TickTest, EnvironmentPreviewKeepsTheOverlayUpAtAnyHour) {
    environment.set("VESPERLOCK_PREVIEW", "1");
    launch(); // noon
    EXPECT_TRUE(overlayShown());
    clock.advance(3h);
    EXPECT_TRUE(overlayShown());
    // A single show and no hide over three hours: ticks neither rebuild nor end the environment
    // preview.
    EXPECT_EQ(output.count("OVERLAY screen=0"), 1u);
    EXPECT_EQ(output.count("OVERLAY hidden"), 0u);
}

TEST_F(TickTest, LeavingTheWindowHidesTheOverlay) {
    clock.setNow(at(7, 59) + 30s);
    launch();
    EXPECT_TRUE(overlayShown());
    // 07:59:30 plus 29 s is 07:59:59, still inside; one second more reaches 08:00:00, where the
    // window has already ended.
    clock.advance(29s);
    EXPECT_TRUE(overlayShown());
    clock.advance(1s); // 08:00:00
    EXPECT_FALSE(overlayShown());
}

TEST_F(TickTest, UnlockOpensGraceAndTheFirstTickAtOrAfterItsEndShowsAgain) {
    struct Case {
        std::int64_t graceMinutes;
        std::int64_t seconds;
    };
    // Minutes times 60 gives the printed seconds, e.g. 180 minutes to 10800.
    for (const Case& c : {Case{5, 300}, Case{1, 60}, Case{180, 10800}}) {
        SCOPED_TRACE(c.graceMinutes);
        SleepConfig config = withCode(graceOf(c.graceMinutes));
        writeConfig(config);
        clock.setNow(at(23, 31));
        launch();
        const std::size_t before = output.outputLines().size();
        // Unlocking at 0.5 s puts the grace end on a half second, e.g. 300.5 s for five minutes.
        clock.advance(0.5s);

        enterCode(code);
        const Moment unlocked = clock.now();
        EXPECT_FALSE(overlayShown());
        const auto lines = output.outputLines();
        ASSERT_EQ(lines.size(), before + 2);
        EXPECT_EQ(lines[before], "OVERLAY hidden");
        EXPECT_EQ(lines[before + 1], "UNLOCK graceSeconds=" + std::to_string(c.seconds));

        // Ticks fall on whole seconds from launch; the grace ends half-way between two.
        clock.advanceTo(unlocked + std::chrono::seconds(c.seconds) - 0.01s);
        EXPECT_FALSE(overlayShown());
        clock.advanceTo(unlocked + std::chrono::seconds(c.seconds) + 0.5s);
        EXPECT_TRUE(overlayShown());
        // The two new lines are the shows on both screens after the hide and UNLOCK.
        EXPECT_EQ(output.outputLines().size(), before + 4);
        delegate.reset();
    }
}

TEST_F(TickTest, GraceEndingOnATickShowsOnThatTick) {
    writeConfig(withCode(graceOf(1)));
    clock.setNow(at(23, 45));
    launch();
    // Unlock from inside a timer firing, so the grace ends exactly on a later tick.
    QObject context;
    // The timer fires with the one-second tick, so the unlock lands on a tick instant and a
    // one-minute grace ends exactly on a later tick.
    clock.after(std::chrono::seconds(1), &context, [this] { enterCode(code); });
    clock.advance(1s);
    ASSERT_FALSE(overlayShown());
    // untilOnWallClock turns the grace's end into a wall-clock Moment the fake clock can be
    // stepped to.
    const Moment end = delegate->grace().untilOnWallClock(clock.instant());
    clock.advanceTo(end - 0.5s);
    EXPECT_FALSE(overlayShown());
    // A tick at exactly the end shows again: the grace is over at its end, not after it.
    clock.advanceTo(end);
    EXPECT_TRUE(overlayShown());
}

TEST_F(TickTest, WrongCodeNeitherUnlocksNorPrints) {
    writeConfig(withCode());
    clock.setNow(at(23, 45));
    launch();
    enterCode("not the code");
    EXPECT_TRUE(overlayShown());
    EXPECT_FALSE(delegate->grace().isOpen(clock.elapsed()));
    EXPECT_EQ(output.count("UNLOCK"), 0u);
}

TEST_F(TickTest, GraceLengthIsFixedAtTheUnlock) {
    writeConfig(withCode(graceOf(10)));
    clock.setNow(at(23, 45));
    launch();
    enterCode(code);
    // The rewritten file carries a shorter grace, but the open grace keeps the 600 seconds fixed
    // at unlock, so 120 s later the overlay is still away.
    writeConfig(withCode(graceOf(1)));
    clock.advance(120s);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output.outputLines().back(), "UNLOCK graceSeconds=600");
}

TEST_F(TickTest, OverflowingGraceIsClampedNotWrapped) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // Hand-written: 153722867280912931 minutes is the first value whose seconds overflow.
    writeRaw(R"({"graceMinutes": 153722867280912931, "passcodeSHA256": ")" +
             SleepConfig::hash(code) + R"("})");
    clock.setNow(at(23, 45));
    launch();
    // max / 60 is 153722867280912930 with 7 seconds over, so one minute more is the first whose
    // product with 60 no longer fits; the config keeps the minutes as written.
    ASSERT_EQ(delegate->config().graceMinutes, max / 60 + 1);
    enterCode(code);
    // The seconds are clamped to the int64 maximum.
    EXPECT_EQ(output.outputLines().back(), "UNLOCK graceSeconds=9223372036854775807");
    // A wrapped product would have ended the grace at the next tick.
    clock.advance(3600s);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output.count("OVERLAY screen=0"), 1u);
}

TEST_F(TickTest, GraceAndPreviewLastTheirLengthWhateverTheWallClockDoes) {
    struct Case {
        const char* what;
        bool preview;     // a menu preview at noon instead of a grace period at 23:45
        Seconds wallJump; // how far the wall clock is set on, right after the start
        Seconds lasts;    // how long the overlay stays away (grace) or up (preview)
    };
    const Case cases[] = {
        {"grace, clock set back an hour", false, -1h, 300s},
        {"grace, clock set on a minute", false, 1min, 300s},
        {"preview, clock set on an hour", true, 1h, 10s},
        {"preview, clock set back an hour", true, -1h, 10s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(withCode());
        // At 23:45 (grace) the window holds even an hour back or a minute on; the preview runs
        // at noon, outside the window, an hour either way.
        clock.setNow(c.preview ? at(12, 0) : at(23, 45) + 3600s);
        launch();
        clock.advance(0.5s);
        if (c.preview) {
            ASSERT_TRUE(choose("preview"));
        } else {
            enterCode(code);
        }
        const bool shownDuring = c.preview;
        // The jump moves only the wall clock; the length that follows is still counted from the
        // start.
        clock.setNow(clock.now() + c.wallJump);
        // For a 300 s grace begun at 0.5 s this checks at 299.5 s, before its end at 300.5 s, then
        // at 301 s, the first tick after it.
        clock.advance(c.lasts - 1s);
        EXPECT_EQ(overlayShown(), shownDuring) << "still within its length";
        clock.advance(1.5s);
        EXPECT_EQ(overlayShown(), !shownDuring) << "over after its length";
        delegate.reset();
    }
}

TEST_F(TickTest, TheControllerTakesItsWindowsAndTimersWithIt) {
    writeConfig(withCode());
    clock.setNow(at(23, 45));
    // Launched in verify mode so verification steps are pending beside the tick.
    launch({"vesperlock", "--verify"});
    ASSERT_TRUE(overlayShown());
    delegate.reset();
    // Flushes deferred deletions so windows scheduled for deletion are gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<OverlayWindow*>(widget), nullptr) << "an overlay window is left";
    }
    EXPECT_EQ(clock.pendingCount(), 0u) << "the tick and the verification steps are gone";
    const std::size_t lines = output.outputLines().size();
    // Two minutes with no new output confirm nothing still fires.
    clock.advance(120s);
    EXPECT_EQ(output.outputLines().size(), lines);
}

} // namespace
} // namespace vesperlock::test

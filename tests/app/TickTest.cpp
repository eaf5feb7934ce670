#include "tests/app/AppFixture.h"

#include <limits>

namespace vesperlock::test {
namespace {

using TickTest = AppFixture;

SleepConfig graceOf(std::int64_t minutes) {
    SleepConfig config;
    config.graceMinutes = minutes;
    return config;
}

TEST_F(TickTest, UnchangedFileInTheWindowBuildsOnceThenOnlyRefreshes) {
    writeConfig(withCode());
    desktop.setNow(at(23, 45));
    launch();
    const int made = desktop.windowSystem().windowsMade();
    ASSERT_EQ(made, 1);
    ASSERT_NE(delegate->overlay().clockLabel(), nullptr);
    EXPECT_EQ(delegate->overlay().clockLabel()->stringValue(), "23:45");

    desktop.advance(90);
    EXPECT_EQ(desktop.windowSystem().windowsMade(), made);
    EXPECT_EQ(outputTags(), std::vector<std::string>{"OVERLAY screen=0"});
    // The tick refreshed the clock.
    EXPECT_EQ(delegate->overlay().clockLabel()->stringValue(), "23:46");
}

struct ChangeCase {
    const char* what;
    void (*change)(SleepConfig&);
};

TEST_F(TickTest, ChangedMessageOrDigestRebuildsTheOverlayWithinOneTick) {
    const std::vector<ChangeCase> cases = {
        {"message", [](SleepConfig& c) { c.message = "Lights out"; }},
        {"digest", [](SleepConfig& c) { c.passcodeSHA256 = SleepConfig::hash("new code"); }},
        {"grace", [](SleepConfig& c) { c.graceMinutes = 7; }},
    };
    for (const auto& c : cases) {
        fake::FakeDesktop local;
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        local.setScreens(
            {platform::Screen{{0, 0, 800, 600}}, platform::Screen{{800, 0, 800, 600}}});
        local.setNow(at(23, 45));
        SleepConfig config = withCode();
        writeConfig(config);
        AppDelegate app(local);
        app.applicationDidFinishLaunching();
        ASSERT_EQ(local.outputLines().size(), 2u) << c.what;

        c.change(config);
        writeConfig(config);
        local.advance(1);
        std::vector<std::string> after(local.outputLines().begin() + 2, local.outputLines().end());
        ASSERT_EQ(after.size(), 3u) << c.what;
        EXPECT_EQ(after[0], "OVERLAY hidden") << c.what;
        EXPECT_TRUE(after[1].starts_with("OVERLAY screen=0")) << c.what;
        EXPECT_TRUE(after[2].starts_with("OVERLAY screen=1")) << c.what;
        EXPECT_EQ(app.overlay().config, config) << c.what;
        EXPECT_EQ(app.config(), config) << c.what;

        // Stable again afterwards.
        local.advance(3);
        EXPECT_EQ(local.outputLines().size(), 5u) << c.what;
    }
}

TEST_F(TickTest, AfterADigestChangeOnlyTheNewCodeUnlocks) {
    writeConfig(withCode());
    desktop.setNow(at(23, 45));
    launch();
    SleepConfig changed;
    changed.passcodeSHA256 = SleepConfig::hash("brand new");
    writeConfig(changed);
    desktop.advance(1);

    enterCode(code);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(count("UNLOCK"), 0u);
    enterCode("brand new");
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(count("UNLOCK graceSeconds="), 1u);
}

TEST_F(TickTest, DeletingTheFileBringsBackTheDefaults) {
    SleepConfig config = withCode();
    config.start = "10:00";
    config.end = "14:00";
    config.message = "Nap";
    writeConfig(config);
    launch(); // noon: inside 10:00-14:00
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(firstTitle(), "Enabled \u00B7 10:00\u201314:00 (click to pause)");

    std::filesystem::remove(configPath());
    desktop.advance(1);
    EXPECT_EQ(delegate->config(), SleepConfig{});
    EXPECT_EQ(delegate->overlay().config, SleepConfig{});
    EXPECT_FALSE(overlayShown()) << "noon lies outside the default window";
    EXPECT_EQ(firstTitle(), "Enabled \u00B7 23:30\u201308:00 (click to pause)");
    EXPECT_EQ(output().back(), "OVERLAY hidden");
}

TEST_F(TickTest, UnreadableFileCountsAsDefaultsInsideTheDefaultWindow) {
    writeRaw("{ not json");
    desktop.setNow(at(0, 30));
    launch();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(delegate->config(), SleepConfig{});
    // The empty default digest: no code unlocks.
    enterCode(code);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(count("UNLOCK"), 0u);
}

TEST_F(TickTest, PauseHidesAtOnceAndResumeShowsAtOnce) {
    desktop.setNow(at(23, 45));
    launch();
    ASSERT_TRUE(overlayShown());

    ASSERT_TRUE(desktop.chooseMenuItem(firstTitle()));
    EXPECT_FALSE(delegate->enabled());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(firstTitle(), "Paused (click to enable)");
    desktop.advance(30);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(firstTitle(), "Paused (click to enable)");

    ASSERT_TRUE(desktop.chooseMenuItem("Paused (click to enable)"));
    EXPECT_TRUE(delegate->enabled());
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(firstTitle(), "Enabled \u00B7 23:30\u201308:00 (click to pause)");
    EXPECT_EQ(outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY hidden", "OVERLAY screen=0"}));
}

TEST_F(TickTest, MenuPreviewOutsideTheWindowShowsForTenToElevenSeconds) {
    launch(); // noon
    desktop.advance(0.5);
    ASSERT_TRUE(desktop.chooseMenuItem("Preview (10 seconds)"));
    const double started = desktop.now();
    EXPECT_EQ(delegate->previewUntil(), started + 10);
    EXPECT_TRUE(overlayShown()) << "shown at once, not at the next tick";

    desktop.eventLoop().advanceTo(started + 10 - 0.01);
    EXPECT_TRUE(overlayShown());
    desktop.eventLoop().advanceTo(started + 11);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(outputTags(), (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY hidden"}));
}

TEST_F(TickTest, ASecondPreviewMovesTheEndInsteadOfAddingUp) {
    launch();
    desktop.advance(0.5);
    ASSERT_TRUE(desktop.chooseMenuItem("Preview (10 seconds)"));
    desktop.advance(5);
    ASSERT_TRUE(desktop.chooseMenuItem("Preview (10 seconds)"));
    const double second = desktop.now();
    EXPECT_EQ(delegate->previewUntil(), second + 10);
    desktop.eventLoop().advanceTo(second + 9.9);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(count("OVERLAY screen="), 1u) << "the second preview does not rebuild";
    desktop.eventLoop().advanceTo(second + 11);
    EXPECT_FALSE(overlayShown());
}

TEST_F(TickTest, PreviewWhilePausedShowsNothingUntilResumed) {
    launch();
    desktop.advance(0.5);
    ASSERT_TRUE(desktop.chooseMenuItem(firstTitle())); // pause
    ASSERT_TRUE(desktop.chooseMenuItem("Preview (10 seconds)"));
    EXPECT_FALSE(overlayShown());
    desktop.advance(3);
    EXPECT_FALSE(overlayShown());
    // Resumed before the preview ends: the rest of it shows.
    ASSERT_TRUE(desktop.chooseMenuItem("Paused (click to enable)"));
    EXPECT_TRUE(overlayShown());
    desktop.advance(8);
    EXPECT_FALSE(overlayShown());
}

TEST_F(TickTest, PreviewDuringGraceShowsNothing) {
    writeConfig(withCode());
    desktop.setNow(at(23, 45));
    launch();
    enterCode(code);
    ASSERT_FALSE(overlayShown());
    ASSERT_TRUE(desktop.chooseMenuItem("Preview (10 seconds)"));
    EXPECT_FALSE(overlayShown());
    desktop.advance(12);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(count("OVERLAY screen="), 1u);
}

TEST_F(TickTest, EnvironmentPreviewKeepsTheOverlayUpAtAnyHour) {
    desktop.environment().setVariable("VESPERLOCK_PREVIEW", "1");
    launch(); // noon
    EXPECT_TRUE(overlayShown());
    desktop.advance(3 * 3600);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(count("OVERLAY screen="), 1u);
    EXPECT_EQ(count("OVERLAY hidden"), 0u);
    // Paused, it goes; resumed, it comes back.
    ASSERT_TRUE(desktop.chooseMenuItem(firstTitle()));
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(desktop.chooseMenuItem(firstTitle()));
    EXPECT_TRUE(overlayShown());
}

TEST_F(TickTest, LeavingTheWindowHidesTheOverlay) {
    desktop.setNow(at(7, 59) + 30);
    launch();
    EXPECT_TRUE(overlayShown());
    desktop.advance(29);
    EXPECT_TRUE(overlayShown());
    desktop.advance(1); // 08:00:00
    EXPECT_FALSE(overlayShown());
}

struct GraceCase {
    std::int64_t graceMinutes;
    std::int64_t seconds;
};

TEST_F(TickTest, UnlockOpensGraceAndTheFirstTickAtOrAfterItsEndShowsAgain) {
    for (const auto& c : {GraceCase{5, 300}, GraceCase{1, 60}, GraceCase{180, 10800}}) {
        fake::FakeDesktop local;
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        SleepConfig config = withCode();
        config.graceMinutes = c.graceMinutes;
        config.end = "08:00";
        writeConfig(config);
        local.setNow(at(23, 31));
        AppDelegate app(local);
        app.applicationDidFinishLaunching();
        local.advance(0.5);

        auto* field = dynamic_cast<fake::FakeSecureTextField*>(app.overlay().field());
        ASSERT_NE(field, nullptr);
        field->type(code);
        field->sendCommand(platform::EditCommand::InsertNewline);
        const double unlocked = local.now();
        EXPECT_EQ(app.grace().until, unlocked + static_cast<double>(c.seconds));
        EXPECT_TRUE(app.overlay().windows().empty());
        const auto& lines = local.outputLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], "OVERLAY hidden");
        EXPECT_EQ(lines[2], "UNLOCK graceSeconds=" + std::to_string(c.seconds));

        // Ticks fall on whole seconds from launch; the grace ends half-way between two.
        local.eventLoop().advanceTo(unlocked + static_cast<double>(c.seconds) - 0.01);
        EXPECT_TRUE(app.overlay().windows().empty()) << c.graceMinutes;
        local.eventLoop().advanceTo(unlocked + static_cast<double>(c.seconds) + 0.5);
        EXPECT_FALSE(app.overlay().windows().empty()) << c.graceMinutes;
        EXPECT_EQ(local.outputLines().size(), 4u);
    }
}

TEST_F(TickTest, GraceEndingOnATickShowsOnThatTick) {
    writeConfig(withCode(graceOf(1)));
    desktop.setNow(at(23, 45));
    launch();
    // Unlock from inside a timer firing, so the grace ends exactly on a later tick.
    desktop.eventLoop().scheduleAfter(1, [this] { enterCode(code); });
    desktop.advance(1);
    ASSERT_FALSE(overlayShown());
    const double end = delegate->grace().until;
    desktop.eventLoop().advanceTo(end - 0.5);
    EXPECT_FALSE(overlayShown());
    desktop.eventLoop().advanceTo(end);
    EXPECT_TRUE(overlayShown());
}

TEST_F(TickTest, WrongCodeNeitherUnlocksNorPrints) {
    writeConfig(withCode());
    desktop.setNow(at(23, 45));
    launch();
    enterCode("not the code");
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(delegate->grace().until, distantPast);
    EXPECT_EQ(count("UNLOCK"), 0u);
}

TEST_F(TickTest, GraceLengthIsFixedAtTheUnlock) {
    writeConfig(withCode(graceOf(10)));
    desktop.setNow(at(23, 45));
    launch();
    enterCode(code);
    writeConfig(withCode(graceOf(1)));
    desktop.advance(120);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(output().back(), "UNLOCK graceSeconds=600");
}

TEST_F(TickTest, OverflowingGraceIsClampedNotWrapped) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(AppDelegate::graceSeconds(5), 300);
    EXPECT_EQ(AppDelegate::graceSeconds(max / 60), (max / 60) * 60);
    EXPECT_EQ(AppDelegate::graceSeconds(max / 60 + 1), max);
    EXPECT_EQ(AppDelegate::graceSeconds(max), max);

    // Hand-written: 153722867280912931 minutes is the first value whose seconds overflow.
    writeRaw(R"({"graceMinutes": 153722867280912931, "passcodeSHA256": ")" +
             SleepConfig::hash(code) + R"("})");
    desktop.setNow(at(23, 45));
    launch();
    ASSERT_EQ(delegate->config().graceMinutes, max / 60 + 1);
    enterCode(code);
    EXPECT_EQ(output().back(), "UNLOCK graceSeconds=9223372036854775807");
    EXPECT_GT(delegate->grace().until, desktop.now() + 9e18);
    // A wrapped product would have ended the grace at the next tick.
    desktop.advance(3600);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(count("OVERLAY screen="), 1u);
}

TEST_F(TickTest, UnlockAfterTheControllerIsGoneDoesNothing) {
    writeConfig(withCode());
    desktop.setNow(at(23, 45));
    launch();
    // The overlay and the timer belong to the controller: destroying it removes both.
    delegate.reset();
    EXPECT_TRUE(desktop.windowSystem().windows().empty());
    EXPECT_EQ(desktop.eventLoop().pendingCount(), 0u);
    desktop.advance(5);
}

} // namespace
} // namespace vesperlock::test

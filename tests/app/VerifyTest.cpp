/*
 * Runs the app's --verify self-check end to end on the fixture's virtual clock. Each test checks
 * the exit status, printed tags, error lines and how much virtual time passed. The prepared config
 * sets a one-minute grace and the digest of SelfCheck::code. A passing run therefore shows the
 * overlay on both screens, hides it, unlocks for 60 seconds and shows it again. Each failing case
 * changes one condition and expects exactly one error line with SelfCheck::failureStatus. The last
 * tests drive SelfCheck directly, and run the app without the switch.
 */
#include "tests/app/AppFixture.h"

namespace vesperlock::test {
namespace {

// Whole self-verification runs, in virtual time: 64 seconds take milliseconds.
class VerifyTest : public AppFixture {
protected:
    // The one-minute grace is what gives "UNLOCK graceSeconds=60" in passingTags. The digest of
    // SelfCheck::code lets the code the check enters unlock the overlay.
    static SleepConfig prepared() {
        SleepConfig config;
        config.graceMinutes = 1;
        config.passcodeSHA256 = SleepConfig::hash(SelfCheck::code);
        return config;
    }

    // Launches with --verify and runs until the controller ends the run (or 200 s have
    // passed); the exit status, or none.
    std::optional<int> run(const std::vector<std::string>& arguments = {"/usr/bin/vesperlock",
                                                                        "--verify"}) {
        // The start is taken here, after any setNow a test made, so elapsed() measures from
        // launch.
        started_ = clock.now();
        launch(arguments);
        // advanceUntil stops as soon as an exit is recorded, so elapsed() reports when the run
        // ended. The 200-second cap ends runs that never exit, which then give nullopt.
        clock.advanceUntil([this] { return !exits.empty(); }, 200s);
        return exits.empty() ? std::nullopt : std::optional<int>(exits.front());
    }
    Seconds elapsed() const { return clock.now() - started_; }

private:
    Moment started_;
};

// Tag order of a passing run on two screens: shown, hidden, grace granted, shown again after the
// grace, then the summary line.
const std::vector<std::string> passingTags = {
    "OVERLAY screen=0",
    "OVERLAY screen=1",
    "OVERLAY hidden",
    "UNLOCK graceSeconds=60",
    "OVERLAY screen=0",
    "OVERLAY screen=1",
    "VERIFIED allScreens=2 passcode=true graceExpiry=true",
};

TEST_F(VerifyTest, PreparedRunInsideTheWindowPasses) {
    writeConfig(prepared());
    clock.setNow(at(23, 45));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output.outputTags(), passingTags);
    EXPECT_TRUE(output.errorLines().empty());
    // The run ends when the third step sees the overlay back at 64 seconds.
    EXPECT_EQ(elapsed(), 64s);
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(VerifyTest, PreparedRunWithPermanentPreviewPassesAtNoon) {
    writeConfig(prepared());
    // With preview forced on, the overlay shows at the default noon clock too, so the same tags
    // come out outside the evening window.
    environment.set("VESPERLOCK_PREVIEW", "1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output.outputTags(), passingTags);
}

TEST_F(VerifyTest, FailedRequirementStopsTheRunWithANonZeroStatus) {
    SleepConfig graceTwo = prepared();
    graceTwo.graceMinutes = 2;
    SleepConfig wrongDigest = prepared();
    wrongDigest.passcodeSHA256 = SleepConfig::hash("something else");
    struct Case {
        const char* name;
        SleepConfig config;
        Moment startAt;
        std::string errorLine;
        bool unlocked;
        Seconds endsAfter;
    };
    // A two-minute grace keeps the overlay away at 64 s. A wrong digest keeps the entered code
    // from hiding it, so the run fails at 2 s. Noon puts the start outside the window, so nothing
    // is shown at 2 s.
    const Case cases[] = {
        {"grace 2", graceTwo, at(23, 45), "VERIFY FAILED: overlay shown again at 64 seconds", true,
         64s},
        {"wrong digest", wrongDigest, at(23, 45),
         "VERIFY FAILED: overlay hidden after the code was entered", false, 2s},
        {"outside the window", prepared(), at(12, 0), "VERIFY FAILED: overlay shown at 2 seconds",
         false, 2s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case counts only this case's lines; exits is cleared for the same
        // reason.
        CapturedOutput local;
        exits.clear();
        clock.setNow(c.startAt);
        writeConfig(c.config);

        const std::optional<int> status = run();

        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, SelfCheck::failureStatus);
        EXPECT_EQ(local.errorLines(), std::vector<std::string>{c.errorLine});
        EXPECT_EQ(elapsed(), c.endsAfter);
        EXPECT_EQ(local.count("VERIFIED"), 0u);
        EXPECT_EQ(local.count("UNLOCK graceSeconds=") > 0, c.unlocked);
        // Nothing more is checked or reported after the failure, however long the clock runs.
        clock.advance(120s);
        EXPECT_EQ(local.count("VERIFIED"), 0u);
        EXPECT_EQ(local.errorLines().size(), 1u);
        EXPECT_EQ(exits.size(), 1u);
        // Reset before the loop's next pass, which launches again through run().
        delegate.reset();
    }
}

TEST_F(VerifyTest, PausingDuringTheRunFailsAtTheThirdStep) {
    writeConfig(prepared());
    clock.setNow(at(23, 45));
    QObject context;
    // At 40 s the grace period is running; toggling then keeps the overlay from returning for the
    // 64-second check.
    clock.after(std::chrono::seconds(40), &context, [this] { choose("toggle"); });
    EXPECT_EQ(run(), SelfCheck::failureStatus);
    EXPECT_EQ(output.errorLines(),
              std::vector<std::string>{"VERIFY FAILED: overlay shown again at 64 seconds"});
}

TEST_F(VerifyTest, UnlockingByHandBeforeTheFirstStepFailsIt) {
    writeConfig(prepared());
    clock.setNow(at(23, 45));
    QObject context;
    // The code entered at 1.5 s hides the overlay before the 2-second check that it is up, so the
    // first step fails.
    clock.after(std::chrono::milliseconds(1500), &context, [this] { enterCode(SelfCheck::code); });
    EXPECT_EQ(run(), SelfCheck::failureStatus);
    EXPECT_EQ(output.errorLines(),
              std::vector<std::string>{"VERIFY FAILED: overlay shown at 2 seconds"});
}

TEST_F(VerifyTest, AMonitorTheWindowManagerLeavesUncoveredFailsTheCheck) {
    // The overlay alone, with no tick to put the window back: as a window manager that keeps
    // the second window on the first monitor.
    Overlay overlay(clock);
    overlay.show();
    SelfCheck check(clock, overlay);
    std::vector<int> statuses;
    QObject::connect(&check, &SelfCheck::finished, [&](int status) { statuses.push_back(status); });
    check.start();
    overlay.windows().at(1)->move(0, 0);
    clock.advance(3s);
    EXPECT_EQ(statuses, std::vector<int>{SelfCheck::failureStatus});
    EXPECT_EQ(output.errorLines(),
              std::vector<std::string>{"VERIFY FAILED: every screen covered exactly at 2 seconds"});
}

TEST_F(VerifyTest, WithoutTheSwitchNothingIsCheckedAndTheAppRunsOn) {
    writeConfig(prepared());
    clock.setNow(at(23, 45));
    // Without --verify the app never exits within 200 s. So run() gives nullopt and only the two
    // overlay tags appear.
    EXPECT_EQ(run({"vesperlock"}), std::nullopt);
    EXPECT_TRUE(output.errorLines().empty());
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1"}));
}

} // namespace
} // namespace vesperlock::test

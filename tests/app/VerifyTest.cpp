#include "tests/app/AppFixture.h"

namespace vesperlock::test {
namespace {

// Whole self-verification runs through Application::run(), in virtual time.
class VerifyTest : public AppFixture {
protected:
    VerifyTest() {
        desktop.environment().setArguments({"/usr/bin/vesperlock", "--verify"});
        desktop.setScreens(
            {platform::Screen{{0, 0, 1280, 800}}, platform::Screen{{1280, 0, 800, 600}}});
    }

    static SleepConfig prepared() {
        SleepConfig config;
        config.graceMinutes = 1;
        config.passcodeSHA256 = SleepConfig::hash(AppDelegate::verificationCode);
        return config;
    }

    int run() {
        construct();
        desktop.application().setAccessoryActivationPolicy();
        desktop.application().setDelegate(delegate.get());
        started_ = desktop.now();
        return desktop.application().run();
    }
    double elapsed() const { return desktop.now() - started_; }

private:
    double started_ = 0;
};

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
    desktop.setNow(at(23, 45));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(outputTags(), passingTags);
    EXPECT_TRUE(desktop.console().errorLines().empty());
    EXPECT_EQ(elapsed(), 64.0);
    EXPECT_EQ(desktop.application().terminations(), std::vector<int>{0});
    // The code went through the field, not around it.
    EXPECT_EQ(desktop.windowSystem().textViewsMade(), 1);
}

TEST_F(VerifyTest, PreparedRunWithPermanentPreviewPassesAtNoon) {
    writeConfig(prepared());
    desktop.environment().setVariable("VESPERLOCK_PREVIEW", "1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(outputTags(), passingTags);
}

TEST_F(VerifyTest, ReportsTheScreensAttachedAtTheEnd) {
    writeConfig(prepared());
    desktop.environment().setVariable("VESPERLOCK_PREVIEW", "1");
    desktop.setScreens({platform::Screen{{0, 0, 1920, 1080}}});
    desktop.eventLoop().scheduleAfter(40, [this] {
        desktop.setScreens({platform::Screen{{0, 0, 1920, 1080}}, platform::Screen{{1920, 0, 1, 1}},
                            platform::Screen{{1921, 0, 1, 1}}});
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output().back(), "VERIFIED allScreens=3 passcode=true graceExpiry=true");
}

struct FailingCase {
    const char* name;
    SleepConfig config;
    double startAt;
    std::string errorLine;
    bool unlocked;
    double endsAfter;
};

TEST_F(VerifyTest, FailedRequirementStopsTheRunWithANonZeroStatus) {
    SleepConfig graceTwo = prepared();
    graceTwo.graceMinutes = 2;
    SleepConfig wrongDigest = prepared();
    wrongDigest.passcodeSHA256 = SleepConfig::hash("something else");
    const std::vector<FailingCase> cases = {
        {"grace 2", graceTwo, at(23, 45), "VERIFY FAILED: overlay shown again at 64 seconds", true,
         64},
        {"wrong digest", wrongDigest, at(23, 45),
         "VERIFY FAILED: overlay hidden after the code was entered", false, 2},
        {"outside the window", prepared(), at(12, 0), "VERIFY FAILED: overlay shown at 2 seconds",
         false, 2},
    };
    for (const auto& c : cases) {
        fake::FakeDesktop local;
        local.environment().setArguments({"vesperlock", "--verify"});
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        local.setNow(c.startAt);
        writeConfig(c.config);
        AppDelegate app(local);
        local.application().setDelegate(&app);
        const int status = local.application().run();

        EXPECT_NE(status, 0) << c.name;
        EXPECT_NE(status, fake::FakeApplication::runLimitStatus) << c.name;
        EXPECT_EQ(local.application().terminations().size(), 1u) << c.name;
        EXPECT_EQ(local.console().errorLines(), std::vector<std::string>{c.errorLine}) << c.name;
        EXPECT_EQ(local.now() - c.startAt, c.endsAfter) << c.name;
        bool verified = false;
        bool unlocked = false;
        for (const auto& line : local.outputLines()) {
            verified = verified || line.starts_with("VERIFIED");
            unlocked = unlocked || line.starts_with("UNLOCK graceSeconds=");
        }
        EXPECT_FALSE(verified) << c.name;
        EXPECT_EQ(unlocked, c.unlocked) << c.name;
        // Nothing fires after the failure, however long the loop is driven.
        const auto lines = local.outputLines().size();
        local.advance(120);
        EXPECT_EQ(local.outputLines().size(), lines) << c.name;
    }
}

TEST_F(VerifyTest, PausingDuringTheRunFailsAtTheThirdStep) {
    writeConfig(prepared());
    desktop.setNow(at(23, 45));
    desktop.eventLoop().scheduleAfter(40, [this] { desktop.chooseMenuItem(firstTitle()); });
    EXPECT_NE(run(), 0);
    EXPECT_EQ(desktop.console().errorLines(),
              std::vector<std::string>{"VERIFY FAILED: overlay shown again at 64 seconds"});
}

TEST_F(VerifyTest, UnlockingByHandBeforeTheSecondStepFailsTheFirstStep) {
    writeConfig(prepared());
    desktop.setNow(at(23, 45));
    desktop.eventLoop().scheduleAfter(1.5, [this] { enterCode(AppDelegate::verificationCode); });
    EXPECT_NE(run(), 0);
    EXPECT_EQ(desktop.console().errorLines(),
              std::vector<std::string>{"VERIFY FAILED: overlay shown at 2 seconds"});
}

TEST_F(VerifyTest, WithoutTheSwitchNothingIsCheckedAndTheAppRunsOn) {
    desktop.environment().setArguments({"vesperlock"});
    writeConfig(prepared());
    desktop.setNow(at(23, 45));
    desktop.application().setRunLimit(200);
    EXPECT_EQ(run(), fake::FakeApplication::runLimitStatus);
    EXPECT_TRUE(desktop.console().errorLines().empty());
    EXPECT_EQ(outputTags(), (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1"}));
}

} // namespace
} // namespace vesperlock::test

#include "tests/app/AppFixture.h"

#include <unistd.h>

namespace vesperlock::test {
namespace {

using StartupTest = AppFixture;

struct VerifyCase {
    std::vector<std::string> arguments;
    bool verify;
};

TEST_F(StartupTest, VerifyModeNeedsAnArgumentEqualToTheSwitchExactly) {
    const std::vector<VerifyCase> cases = {
        {{"vesperlock"}, false},
        {{"vesperlock", "--verify"}, true},
        {{"vesperlock", "a", "--verify", "b"}, true},
        {{"--verify"}, true}, // the program path counts too
        {{"vesperlock", "--verify=1"}, false},
        {{"vesperlock", "--verifying"}, false},
        {{"vesperlock", "-verify"}, false},
        {{"vesperlock", "--Verify"}, false},
        {{"vesperlock", "--verify "}, false},
        {{"vesperlock", " --verify"}, false},
        {{"vesperlock", ""}, false},
    };
    for (const auto& c : cases) {
        fake::FakeDesktop local;
        local.environment().setArguments(c.arguments);
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        AppDelegate app(local);
        app.applicationDidFinishLaunching();
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(app.verify(), c.verify) << shown;
        // The timer always; the three verification steps only in verify mode.
        EXPECT_EQ(local.eventLoop().pendingCount(), c.verify ? 4u : 1u) << shown;
    }
}

struct PreviewCase {
    std::optional<std::string> value;
    bool preview;
};

TEST_F(StartupTest, PermanentPreviewOnlyForTheExactValueOne) {
    const std::vector<PreviewCase> cases = {
        {std::nullopt, false}, {"1", true},   {"", false},   {"0", false},  {"true", false},
        {"yes", false},        {" 1", false}, {"1 ", false}, {"01", false}, {"11", false},
    };
    for (const auto& c : cases) {
        fake::FakeDesktop local;
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        if (c.value) {
            local.environment().setVariable("VESPERLOCK_PREVIEW", *c.value);
        }
        AppDelegate app(local);
        app.applicationDidFinishLaunching(); // at noon, outside the default window
        const std::string shown = ::testing::PrintToString(c.value);
        EXPECT_EQ(app.preview(), c.preview) << shown;
        EXPECT_EQ(app.overlay().windows().empty(), !c.preview) << shown;
    }
}

TEST_F(StartupTest, FlagsAreReadOnceAtConstruction) {
    construct();
    desktop.environment().setVariable("VESPERLOCK_PREVIEW", "1");
    desktop.environment().setArguments({"vesperlock", "--verify"});
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->preview());
    EXPECT_FALSE(delegate->verify());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(desktop.eventLoop().pendingCount(), 1u);
}

TEST_F(StartupTest, ConstructionStartsEnabledWithNothingRunning) {
    auto& app = construct();
    EXPECT_TRUE(app.enabled());
    EXPECT_EQ(app.grace().until, distantPast);
    EXPECT_EQ(app.previewUntil(), distantPast);
    EXPECT_EQ(app.config(), SleepConfig{});
    EXPECT_EQ(app.overlay().config, SleepConfig{});
    EXPECT_TRUE(app.overlay().windows().empty());
    EXPECT_FALSE(app.overlay().onUnlock);
    EXPECT_EQ(app.item(), nullptr);
    EXPECT_EQ(app.settingsWindow(), nullptr);
    EXPECT_EQ(desktop.eventLoop().pendingCount(), 0u);
    EXPECT_TRUE(desktop.statusBar().items().empty());
}

TEST_F(StartupTest, ConfigLocationFollowsTheVariableAsGiven) {
    fake::FakeEnvironment environment;
    environment.setConfigDirectories({"/home/ann/.config", "/etc/xdg"});
    EXPECT_EQ(AppDelegate::configURL(environment),
              std::filesystem::path("/home/ann/.config/Vesperlock/config.json"));

    const std::vector<std::string> given = {"", "relative/config.json", "~/config.json",
                                            "/abs/x.json", "  spaced  "};
    for (const auto& value : given) {
        environment.setVariable("VESPERLOCK_CONFIG", value);
        const auto location = AppDelegate::configURL(environment);
        EXPECT_EQ(location.string(), value) << "no tilde expansion, no resolving, no default";
    }

    environment.unsetVariable("VESPERLOCK_CONFIG");
    environment.setConfigDirectories({});
    EXPECT_EQ(AppDelegate::configURL(environment), std::filesystem::path())
        << "no folder: an empty location, which reads as the defaults";
}

TEST_F(StartupTest, WithoutAnyConfigFolderTheDefaultsApplyAndNothingIsWritten) {
    desktop.environment().unsetVariable("VESPERLOCK_CONFIG");
    desktop.environment().setConfigDirectories({});
    desktop.setNow(at(23, 45));
    launch();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(delegate->config(), SleepConfig{});
    // Saving to the empty location fails with a description rather than landing anywhere.
    const auto error = SleepConfig{}.save(AppDelegate::configURL(desktop.environment()));
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->description.empty());
}

TEST_F(StartupTest, TheTickReadsTheLocationAfreshEachTime) {
    SleepConfig other;
    other.message = "elsewhere";
    ASSERT_FALSE(other.save(folder() / "other.json"));
    writeConfig(SleepConfig{});
    launch();
    EXPECT_EQ(delegate->config().message, SleepConfig{}.message);
    desktop.environment().setVariable("VESPERLOCK_CONFIG", (folder() / "other.json").string());
    desktop.advance(1);
    EXPECT_EQ(delegate->config().message, "elsewhere");
}

TEST_F(StartupTest, ARelativeLocationResolvesAgainstTheWorkingDirectory) {
    SleepConfig config;
    config.message = "from the working directory";
    ASSERT_FALSE(config.save(folder() / "here.json"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder());
    desktop.environment().setVariable("VESPERLOCK_CONFIG", "here.json");
    launch();
    std::filesystem::current_path(previous);
    EXPECT_EQ(delegate->config().message, "from the working directory");
}

TEST_F(StartupTest, StatusItemCarriesTheMoonImageAndTheFourCommands) {
    launch();
    auto* item = desktop.statusBar().item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(desktop.statusBar().items().size(), 1u);
    EXPECT_EQ(item->length(), platform::StatusBar::variableLength);
    ASSERT_TRUE(item->buttonImage().has_value());
    EXPECT_EQ(item->buttonImage()->symbolName, "moon.zzz.fill");
    EXPECT_EQ(item->buttonImage()->accessibilityDescription, "Vesperlock");

    auto* m = menu();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items().size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Vesperlock", ""},
        {"Preview (10 seconds)", ""},
        {"Settings\u2026", ","},
        {"Quit Vesperlock", "q"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m->item(i)->titleHistory().front(), expected[i].first);
        EXPECT_EQ(m->item(i)->keyEquivalent(), expected[i].second);
    }
    // Only the first item is retitled.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(m->item(i)->titleHistory().size(), 1u);
    }
    EXPECT_EQ(m->itemForKeyEquivalent(","), m->item(2));
    EXPECT_EQ(m->itemForKeyEquivalent("q"), m->item(3));
}

TEST_F(StartupTest, NoButtonOrNoSymbolLeavesTheItemWithoutImageButWithItsMenu) {
    {
        fake::FakeDesktop local;
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        local.statusBar().setItemsHaveButton(false);
        AppDelegate app(local);
        app.applicationDidFinishLaunching();
        EXPECT_FALSE(local.statusBar().item()->buttonImage().has_value());
        ASSERT_NE(local.statusBar().menu(), nullptr);
        EXPECT_EQ(local.statusBar().menu()->items().size(), 4u);
    }
    {
        fake::FakeDesktop local;
        local.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
        local.statusBar().setSymbolMissing("moon.zzz.fill");
        AppDelegate app(local);
        app.applicationDidFinishLaunching();
        EXPECT_FALSE(local.statusBar().item()->buttonImage().has_value());
        ASSERT_NE(local.statusBar().menu(), nullptr);
        EXPECT_EQ(local.statusBar().menu()->items().size(), 4u);
    }
}

TEST_F(StartupTest, FirstTitleIsSetBeforeTheLoopRuns) {
    launch(); // no file: the defaults
    const auto& history = menu()->item(0)->titleHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], "Vesperlock");
    EXPECT_EQ(history[1], "Enabled \u00B7 23:30\u201308:00 (click to pause)");
    EXPECT_EQ(desktop.eventLoop().firedCount(), 0u);
}

TEST_F(StartupTest, TitleShowsTheStoredTimesWithoutReformatting) {
    SleepConfig config;
    config.start = "9:5";
    config.end = "+07:00";
    writeConfig(config);
    launch();
    EXPECT_EQ(firstTitle(), "Enabled \u00B7 9:5\u2013+07:00 (click to pause)");
}

TEST_F(StartupTest, InsideTheWindowTheOverlayIsUpBeforeTheTimerFires) {
    desktop.setScreens(
        {platform::Screen{{0, 0, 1920, 1080}}, platform::Screen{{1920, 0, 1280, 1024}}});
    desktop.setNow(at(23, 45));
    launch();
    EXPECT_EQ(delegate->overlay().windows().size(), 2u);
    EXPECT_EQ(outputTags(), (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1"}));
    EXPECT_TRUE(desktop.console().errorLines().empty());
}

TEST_F(StartupTest, RunningTheApplicationLaunchesThroughTheDelegate) {
    construct();
    desktop.application().setDelegate(delegate.get());
    desktop.application().setRunLimit(5);
    EXPECT_EQ(desktop.application().run(), fake::FakeApplication::runLimitStatus);
    ASSERT_NE(desktop.statusBar().item(), nullptr);
    // One launch tick plus five timer ticks; the title is rewritten on every one.
    EXPECT_EQ(menu()->item(0)->titleHistory().size(), 1u + 6u);
    EXPECT_TRUE(output().empty());
}

} // namespace
} // namespace vesperlock::test

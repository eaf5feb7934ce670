/*
 * Drives the application delegate through AppFixture's fake clock, environment and output to pin
 * what startup reads and when. The verify switch and VESPERLOCK_PREVIEW are matched exactly and
 * read once at construction, while construction itself shows nothing and starts no timer.
 * Launching builds the tray and, inside the bedtime window, puts the overlay up at once. The
 * config location comes from VESPERLOCK_CONFIG verbatim, else an absolute XDG_CONFIG_HOME, else
 * HOME/.config, and is looked up again on each one-second tick.
 */
#include "tests/app/AppFixture.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace vesperlock::test {
namespace {

using StartupTest = AppFixture;

TEST_F(StartupTest, VerifyModeNeedsAnArgumentEqualToTheSwitchExactly) {
    struct Case {
        std::vector<std::string> arguments;
        bool verify;
    };
    // Any argument equal to "--verify" byte for byte turns the mode on, wherever it stands;
    // prefixes, suffixes, changed case, surrounding spaces and an empty argument do not.
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        launch(c.arguments);
        EXPECT_EQ(delegate->verify(), c.verify);
        // Outside the bedtime window a verification run fails at its first step; a normal run
        // just goes on.
        clock.advance(3s);
        // Three seconds after a noon launch only a verification run has exited, with status 1; the
        // list is cleared so each case checks only its own exits.
        EXPECT_EQ(exits, c.verify ? std::vector<int>{1} : std::vector<int>{});
        exits.clear();
        delegate.reset();
    }
}

TEST_F(StartupTest, PermanentPreviewOnlyForTheExactValueOne) {
    // Unset, empty, padded, "0", "true", "yes", "01" and "11" all leave preview off.
    const std::optional<std::string> values[] = {std::nullopt, "1",  "",   "0",  "true",
                                                 "yes",        " 1", "1 ", "01", "11"};
    for (const auto& value : values) {
        SCOPED_TRACE(::testing::PrintToString(value));
        environment.set("VESPERLOCK_PREVIEW", value);
        launch(); // at noon, outside the default window
        // Comparing optionals keeps nullopt distinct from every string, so only the exact "1"
        // expects preview.
        const bool expected = value == std::optional<std::string>("1");
        EXPECT_EQ(delegate->preview(), expected);
        EXPECT_EQ(overlayShown(), expected);
        delegate.reset();
    }
}

TEST_F(StartupTest, FlagsAreReadOnceAtConstruction) {
    construct();
    // Set after construction but before the launch step: the flag was already read, so preview
    // stays off.
    environment.set("VESPERLOCK_PREVIEW", "1");
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->preview());
    EXPECT_FALSE(overlayShown());
}

TEST_F(StartupTest, ConstructionShowsNothingAndStartsNoTimer) {
    auto& app = construct();
    EXPECT_TRUE(app.overlay().windows().empty());
    EXPECT_EQ(app.tray(), nullptr);
    EXPECT_EQ(app.settingsWindow(), nullptr);
    // No pending timer means the one-second tick is started by launching, not by constructing.
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(output.outputLines().empty());
}

TEST_F(StartupTest, ConfigLocationFollowsTheVariableAsGiven) {
    environment.set("HOME", "/home/ann");
    environment.set("XDG_CONFIG_HOME", "/srv/config");
    environment.unset("VESPERLOCK_CONFIG");
    // An absolute XDG_CONFIG_HOME gets Vesperlock/config.json appended.
    EXPECT_EQ(AppDelegate::configURL(),
              std::filesystem::path("/srv/config/Vesperlock/config.json"));
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules require.
    for (const char* ignored : {"relative/config", ""}) {
        environment.set("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(AppDelegate::configURL(),
                  std::filesystem::path("/home/ann/.config/Vesperlock/config.json"));
    }

    const std::vector<std::string> given = {"", "relative/config.json", "~/config.json",
                                            "/abs/x.json", "  spaced  "};
    // The value comes back as the path unchanged: an empty value gives an empty path rather than a
    // fallback, and "~" and relative parts stay as written.
    for (const auto& value : given) {
        environment.set("VESPERLOCK_CONFIG", value);
        EXPECT_EQ(AppDelegate::configURL().string(), value)
            << "no tilde expansion, no resolving, no default";
    }
}

TEST_F(StartupTest, WithoutAnyConfigFolderTheDefaultsApplyAndNothingIsWritten) {
    environment.unset("VESPERLOCK_CONFIG");
    environment.unset("XDG_CONFIG_HOME");
    // With no variables and a relative HOME every candidate is rejected, leaving the empty path.
    environment.set("HOME", "not/absolute");
    ASSERT_EQ(AppDelegate::configURL(), std::filesystem::path());
    clock.setNow(at(23, 45));
    launch();
    EXPECT_TRUE(overlayShown());
    // The defaults place 23:45 inside the window, so the overlay shows even with nowhere to read
    // from.
    EXPECT_EQ(delegate->config(), SleepConfig{});
    // Saving to the empty location fails with a description rather than landing anywhere.
    const auto error = SleepConfig{}.save(AppDelegate::configURL());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->description.empty());
}

TEST_F(StartupTest, TheTickReadsTheLocationAfreshEachTime) {
    SleepConfig other;
    other.message = "elsewhere";
    ASSERT_FALSE(other.save(folder / "other.json"));
    writeConfig(SleepConfig{});
    launch();
    EXPECT_EQ(delegate->config().message, SleepConfig{}.message);
    // Switched after launch; the tick at one second reads the new file, so the location is not
    // cached.
    environment.set("VESPERLOCK_CONFIG", (folder / "other.json").string());
    clock.advance(1s);
    EXPECT_EQ(delegate->config().message, "elsewhere");
}

TEST_F(StartupTest, ARelativeLocationResolvesAgainstTheWorkingDirectory) {
    SleepConfig config;
    config.message = "from the working directory";
    ASSERT_FALSE(config.save(folder / "here.json"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    environment.set("VESPERLOCK_CONFIG", "here.json");
    launch();
    // The working directory is restored right after launch and before the check, so the relative
    // path must have been resolved and read during launch.
    std::filesystem::current_path(previous);
    EXPECT_EQ(delegate->config().message, "from the working directory");
}

TEST_F(StartupTest, TrayIconCarriesTheIconAndTheFourCommands) {
    launch();
    QSystemTrayIcon* item = delegate->tray()->icon();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_FALSE(item->icon().pixmap(22, 22).isNull());
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->contextMenu(), delegate->tray()->menu());
    // The windows carry the same icon.
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), item->icon().cacheKey());
    // The rendered bitmaps, not the drawn stand-in, at the sizes trays ask for.
    const QList<QSize> sizes = Tray::vesperlockIcon().availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(64, 64)}) {
        EXPECT_TRUE(sizes.contains(size)) << size.width();
    }

    const QList<QAction*> actions = items();
    ASSERT_EQ(actions.size(), 4);
    // Order matters: toggle, preview, settings, quit; the toggle title shows the default
    // 23:30–08:00 window.
    const std::tuple<QString, std::string, QKeySequence> expected[] = {
        {"toggle", "Enabled \u00B7 23:30\u201308:00 (click to pause)", QKeySequence()},
        {"preview", "Preview (10 seconds)", QKeySequence()},
        {"settings", "Settings\u2026", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"quit", "Quit Vesperlock", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i]->objectName(), std::get<0>(expected[i]));
        EXPECT_EQ(title(actions[i]), std::get<1>(expected[i]));
        EXPECT_EQ(actions[i]->shortcut(), std::get<2>(expected[i]));
    }
}

TEST_F(StartupTest, TitleShowsTheStoredTimesWithoutReformatting) {
    SleepConfig config;
    config.start = "9:5";
    config.end = "+07:00";
    writeConfig(config);
    // Read as 09:05 to 07:00 the next morning, 08:00 lies outside, and the title shows both
    // strings as stored.
    clock.setNow(at(8, 0)); // outside 09:05-07:00
    launch();
    EXPECT_EQ(toggleTitle(), "Enabled \u00B7 9:5\u2013+07:00 (click to pause)");
}

TEST_F(StartupTest, InsideTheWindowTheOverlayIsUpBeforeTheTimerFires) {
    clock.setNow(at(23, 45));
    launch();
    // Two windows, one per screen, are up straight after launch with no clock advance, so the
    // overlay is shown during launch itself.
    EXPECT_EQ(delegate->overlay().windows().size(), 2u);
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1"}));
    EXPECT_TRUE(output.errorLines().empty());
}

TEST_F(StartupTest, TheTickRunsEverySecondFromLaunch) {
    writeConfig(SleepConfig{});
    launch(); // noon
    SleepConfig inside;
    inside.start = "12:00";
    inside.end = "13:00";
    // Rewritten after launch to a window containing noon, so only a tick that rereads the file can
    // bring the overlay up.
    writeConfig(inside);
    clock.advance(0.99s);
    EXPECT_FALSE(overlayShown()) << "no tick before a second has passed";
    // At exactly one second the first tick fires, rereads the file and shows the overlay.
    clock.advance(0.01s);
    EXPECT_TRUE(overlayShown());
}

} // namespace
} // namespace vesperlock::test

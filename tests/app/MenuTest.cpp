#include "tests/app/AppFixture.h"

namespace vesperlock::test {
namespace {

using MenuTest = AppFixture;

TEST_F(MenuTest, SettingsWindowIsMadeOnceAsATitledClosableWindowWithTheForm) {
    SleepConfig config;
    config.message = "Read before sleeping";
    writeConfig(config);
    launch();
    ASSERT_TRUE(desktop.chooseMenuItem("Settings\u2026"));

    const auto& windows = desktop.windowSystem().windows();
    ASSERT_EQ(windows.size(), 1u);
    fake::FakeWindow& window = *windows.front();
    EXPECT_EQ(delegate->settingsWindow(), &window);
    EXPECT_EQ(window.contentRect(), (platform::Rect{0, 0, 440, 440}));
    EXPECT_EQ(window.styleMask(), 3u);
    EXPECT_EQ(window.backing(), 2u);
    EXPECT_FALSE(window.defer());
    EXPECT_EQ(window.hooks(), nullptr);
    EXPECT_EQ(window.title(), std::optional<std::string>("Vesperlock Settings"));
    EXPECT_EQ(window.releasedWhenClosed(), std::optional<bool>(false));
    EXPECT_EQ(window.centerCount(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isKey());
    EXPECT_EQ(desktop.application().activations(), std::vector<bool>{true});

    auto* host = dynamic_cast<fake::FakeFormHost*>(window.contentView());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(delegate->settingsView(), nullptr);
    EXPECT_EQ(&host->form(), delegate->settingsView());
    // The form found the configuration through the controller's location.
    EXPECT_EQ(delegate->settingsView()->config().message, "Read before sleeping");

    // Centred after the content is set, then shown.
    const auto& calls = window.calls();
    const auto position = [&](std::string_view prefix) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].starts_with(prefix)) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return std::ptrdiff_t{-1};
    };
    EXPECT_LT(position("setContentView"), position("center"));
    EXPECT_LT(position("center"), position("makeKeyAndOrderFront"));
}

TEST_F(MenuTest, SettingsAgainShowsTheSameWindowAndFormAsLeft) {
    launch();
    ASSERT_TRUE(desktop.chooseMenuItem("Settings\u2026"));
    fake::FakeWindow* window = desktop.windowSystem().windows().front();
    SettingsView* form = delegate->settingsView();
    form->setMessage("half typed");

    window->orderOut(); // the user closes it: hidden, not destroyed
    // A file written meanwhile is not read again by the existing form.
    SleepConfig other;
    other.message = "written elsewhere";
    writeConfig(other);

    ASSERT_TRUE(desktop.chooseMenuItem("Settings\u2026"));
    EXPECT_EQ(desktop.windowSystem().windowsMade(), 1);
    EXPECT_EQ(desktop.windowSystem().windows().front(), window);
    EXPECT_EQ(delegate->settingsWindow(), window);
    EXPECT_EQ(delegate->settingsView(), form);
    EXPECT_EQ(form->config().message, "half typed");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->centerCount(), 1) << "shown again where the user left it";
    EXPECT_EQ(window->orderCalls(),
              (std::vector<fake::OrderCall>{fake::OrderCall::MakeKeyAndOrderFront,
                                            fake::OrderCall::OrderOut,
                                            fake::OrderCall::MakeKeyAndOrderFront}));
    EXPECT_EQ(desktop.application().activations(), (std::vector<bool>{true, true}));
}

TEST_F(MenuTest, ASaveFromTheSettingsTakesEffectWithinASecond) {
    desktop.setNow(at(23, 45));
    launch();
    ASSERT_TRUE(desktop.chooseMenuItem("Settings\u2026"));
    SettingsView* form = delegate->settingsView();
    form->setMessage("Saved from the form");
    form->setPasscode(std::string(code));
    form->save();
    ASSERT_EQ(form->notice(), "Saved");

    desktop.advance(1);
    EXPECT_EQ(delegate->config().message, "Saved from the form");
    EXPECT_EQ(outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY hidden", "OVERLAY screen=0"}));
    enterCode(code);
    EXPECT_FALSE(overlayShown());
}

TEST_F(MenuTest, QuitTerminatesWithStatusZero) {
    launch();
    auto* quit = menu()->itemForKeyEquivalent("q");
    ASSERT_NE(quit, nullptr);
    quit->choose();
    EXPECT_EQ(desktop.application().terminations(), std::vector<int>{0});
}

TEST_F(MenuTest, QuitFromTheRunningLoopEndsTheRunWithZero) {
    construct();
    desktop.application().setDelegate(delegate.get());
    desktop.eventLoop().scheduleAfter(3.5, [this] { desktop.chooseMenuItem("Quit Vesperlock"); });
    EXPECT_EQ(desktop.application().run(), 0);
    EXPECT_TRUE(desktop.console().errorLines().empty());
}

TEST_F(MenuTest, CommandsBeforeLaunchDoNotCrash) {
    // The menu does not exist yet; the tick just skips the title.
    construct();
    delegate->toggle();
    delegate->showPreview();
    EXPECT_FALSE(delegate->enabled());
    EXPECT_FALSE(overlayShown());
}

} // namespace
} // namespace vesperlock::test

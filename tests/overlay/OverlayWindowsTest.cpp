#include "tests/overlay/OverlayFixture.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace vesperlock::test {
namespace {

using platform::Color;
using platform::ColorName;
using platform::KeyEvent;
using platform::Rect;
using platform::Screen;
namespace Modifier = platform::ModifierFlag;

const Rect primaryFrame{0, 0, 1512, 982};
const Rect leftFrame{-800, 0, 800, 600};

class OverlayWindowsTest : public OverlayFixture {
protected:
    void useTwoScreens() { desktop.setScreens({Screen{primaryFrame}, Screen{leftFrame}}); }
};

TEST_F(OverlayWindowsTest, ShowCoversEveryScreenInListOrderAndReportsEachFrame) {
    useTwoScreens();
    overlay.show();

    ASSERT_EQ(overlay.windows().size(), 2u);
    EXPECT_EQ(desktop.outputLines(),
              (std::vector<std::string>{"OVERLAY screen=0 frame=(0.0, 0.0, 1512.0, 982.0)",
                                        "OVERLAY screen=1 frame=(-800.0, 0.0, 800.0, 600.0)"}));
    EXPECT_EQ(window(0).contentRect(), primaryFrame);
    EXPECT_EQ(window(1).contentRect(), leftFrame);
    EXPECT_EQ(desktop.windowSystem().keyWindow(), &window(0));
    EXPECT_TRUE(window(0).isVisible());
    EXPECT_TRUE(window(1).isVisible());
    EXPECT_NE(overlay.field(), nullptr);
    EXPECT_EQ(overlay.field()->window(), &window(0));
}

TEST_F(OverlayWindowsTest, EachWindowIsShownBeforeItIsReportedAndAllExistBeforeActivation) {
    useTwoScreens();
    desktop.journal().clear();
    overlay.show();

    std::vector<std::string> order;
    for (const std::string& entry : desktop.journal().entries()) {
        if (entry.starts_with("makeWindow") || entry.ends_with("makeKeyAndOrderFront") ||
            entry.ends_with("orderFrontRegardless") || entry.starts_with("stdout") ||
            entry.starts_with("activate") ||
            entry.find("makeFirstResponder") != std::string::npos) {
            order.push_back(entry);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "makeWindow 1",
                         "window 1: makeKeyAndOrderFront",
                         "stdout OVERLAY screen=0 frame=(0.0, 0.0, 1512.0, 982.0)",
                         "makeWindow 2",
                         "window 2: orderFrontRegardless",
                         "stdout OVERLAY screen=1 frame=(-800.0, 0.0, 800.0, 600.0)",
                         "activate(true)",
                         // refreshClock finds the window itself first responder, then show
                         // makes the field first responder once more.
                         "window 1: makeFirstResponder(SecureTextField '') -> true",
                         "window 1: makeFirstResponder(SecureTextField '') -> true",
                     }));
}

TEST_F(OverlayWindowsTest, WindowsAreBorderlessShieldingWindowsSetUpInOrder) {
    useTwoScreens();
    desktop.windowSystem().setShieldingWindowLevel(1234567);
    overlay.show();

    for (std::size_t i = 0; i < 2; ++i) {
        fake::FakeWindow& made = window(i);
        EXPECT_EQ(made.styleMask(), 0u);
        EXPECT_EQ(made.backing(), 2u);
        EXPECT_FALSE(made.defer());
        EXPECT_EQ(made.hooks(), overlay.windows()[i].get());
        EXPECT_EQ(made.collectionBehavior(), 0x151u);
        EXPECT_EQ(made.frame(), i == 0 ? primaryFrame : leftFrame);
    }
    const std::vector<std::string> settings{
        "setLevel(1234567)",           "setOpaque(false)",
        "setBackgroundColor(clear@1)", "setIgnoresMouseEvents(false)",
        "setHasShadow(false)",         "setCollectionBehavior(337)",
    };
    auto expected = settings;
    expected.insert(expected.end(), {"setFrame((0, 0, 1512, 982), true)",
                                     "setContentView(VisualEffectView)", "makeKeyAndOrderFront"});
    std::vector<std::string> primaryCalls(window(0).calls().begin(), window(0).calls().begin() + 9);
    EXPECT_EQ(primaryCalls, expected);

    expected = settings;
    expected.insert(expected.end(), {"setFrame((-800, 0, 800, 600), true)",
                                     "setContentView(VisualEffectView)", "orderFrontRegardless"});
    EXPECT_EQ(window(1).calls(), expected);
    EXPECT_EQ(window(1).orderCalls(),
              std::vector<fake::OrderCall>{fake::OrderCall::OrderFrontRegardless});
}

TEST_F(OverlayWindowsTest, BackdropBlursAndDimsTheWholeScreen) {
    useTwoScreens();
    overlay.show();

    for (std::size_t i = 0; i < 2; ++i) {
        const Rect& frame = i == 0 ? primaryFrame : leftFrame;
        fake::FakeVisualEffectView& blur = backdrop(i);
        EXPECT_EQ(blur.frameRect(), (Rect{0, 0, frame.width, frame.height}));
        EXPECT_EQ(blur.material(), 13);
        EXPECT_EQ(blur.blendingMode(), 0);
        EXPECT_EQ(blur.state(), 1);
        EXPECT_EQ(blur.autoresizingMask(), 18u);

        fake::ViewRecord* dimming = blur.subviewRecord(0);
        ASSERT_NE(dimming, nullptr);
        EXPECT_EQ(dimming->kind(), "View");
        EXPECT_EQ(dimming->frameRect(), (Rect{0, 0, frame.width, frame.height}));
        EXPECT_EQ(dimming->wantsLayer(), true);
        EXPECT_EQ(dimming->layerBackgroundColor(), (Color{ColorName::Black, 0.55}));
        EXPECT_EQ(dimming->autoresizingMask(), 18u);
    }
    // Only the primary window carries content, above the dimming view.
    EXPECT_EQ(backdrop(0).subviews().size(), 2u);
    EXPECT_EQ(backdrop(0).subviewRecord(1)->kind(), "StackView");
    EXPECT_EQ(backdrop(1).subviews().size(), 1u);
}

TEST_F(OverlayWindowsTest, ShowWhileShownChangesNothing) {
    useTwoScreens();
    overlay.show();
    platform::TextField* clock = overlay.clockLabel();
    std::size_t journalLength = desktop.journal().entries().size();

    overlay.show();

    EXPECT_EQ(desktop.windowSystem().windowsMade(), 2);
    EXPECT_EQ(desktop.outputLines().size(), 2u);
    EXPECT_EQ(desktop.application().activations().size(), 1u);
    EXPECT_EQ(overlay.clockLabel(), clock);
    EXPECT_EQ(desktop.journal().entries().size(), journalLength);
}

TEST_F(OverlayWindowsTest, WithoutScreensShowStaysHiddenButActivates) {
    desktop.setScreens({});
    overlay.show();

    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_TRUE(desktop.outputLines().empty());
    EXPECT_EQ(desktop.application().activations(), std::vector<bool>{true});
    EXPECT_EQ(overlay.clockLabel(), nullptr);
    EXPECT_EQ(overlay.field(), nullptr);

    // The next show finds the overlay hidden and tries again.
    desktop.setScreens({Screen{primaryFrame}});
    overlay.show();
    EXPECT_EQ(overlay.windows().size(), 1u);
    EXPECT_EQ(desktop.application().activations().size(), 2u);
}

TEST_F(OverlayWindowsTest, HideRemovesAndReleasesEveryWindowAndKeepsConfiguration) {
    useTwoScreens();
    overlay.config.message = "Bed";
    int unlocks = 0;
    overlay.onUnlock = [&] { ++unlocks; };
    overlay.show();
    desktop.journal().clear();

    overlay.hide();

    EXPECT_EQ(desktop.outputLines().back(), "OVERLAY hidden");
    EXPECT_EQ(desktop.journal().entries(),
              (std::vector<std::string>{"stdout OVERLAY hidden", "window 1: orderOut",
                                        "window 2: orderOut", "window 1 destroyed",
                                        "window 2 destroyed"}));
    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_TRUE(desktop.windowSystem().windows().empty());
    EXPECT_EQ(overlay.clockLabel(), nullptr);
    EXPECT_EQ(overlay.hintLabel(), nullptr);
    EXPECT_EQ(overlay.field(), nullptr);
    EXPECT_EQ(overlay.config.message, "Bed");
    ASSERT_TRUE(overlay.onUnlock);
    overlay.onUnlock();
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayWindowsTest, HideWithoutWindowsStillReports) {
    overlay.hide();
    overlay.hide();
    EXPECT_EQ(desktop.outputLines(),
              (std::vector<std::string>{"OVERLAY hidden", "OVERLAY hidden"}));
    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_EQ(desktop.windowSystem().windowsMade(), 0);
}

TEST_F(OverlayWindowsTest, ShowAfterHideBuildsAfreshFromTheCurrentConfiguration) {
    overlay.show();
    overlay.hide();
    overlay.config.message = "Lights out";
    overlay.show();

    EXPECT_EQ(desktop.windowSystem().windowsMade(), 2);
    ASSERT_EQ(overlay.windows().size(), 1u);
    auto* stack = dynamic_cast<fake::FakeStackView*>(backdrop(0).subviewRecord(1));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(fake::TextFieldRecord::of(stack->arrangedSubviews().at(1))->text(), "Lights out");
    EXPECT_EQ(desktop.outputLines(),
              (std::vector<std::string>{"OVERLAY screen=0 frame=(0.0, 0.0, 1920.0, 1080.0)",
                                        "OVERLAY hidden",
                                        "OVERLAY screen=0 frame=(0.0, 0.0, 1920.0, 1080.0)"}));
}

// Each number is the shortest text that reads back as the same double, never in exponent form,
// with a digit after the point.
TEST_F(OverlayWindowsTest, FrameNumbersReadBackExactly) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1512, "1512.0"},
        {-800, "-800.0"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {1440.25, "1440.25"},
        {-0.0, "-0.0"},
        {1e16, "10000000000000000.0"},
        {1e22, "10000000000000000000000.0"},
        {1e-7, "0.0000001"},
        {123456789.123, "123456789.123"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        desktop.console().clear();
        desktop.setScreens({Screen{Rect{c.value, 0, 800, 600}}});
        overlay.show();
        overlay.hide();
        const std::string& line = desktop.outputLines().at(0);
        std::string prefix = "OVERLAY screen=0 frame=(";
        ASSERT_TRUE(line.starts_with(prefix));
        std::string number = line.substr(prefix.size(), line.find(',') - prefix.size());
        EXPECT_EQ(number, c.text);
        double readBack = 0;
        std::from_chars(number.data(), number.data() + number.size(), readBack);
        EXPECT_EQ(readBack, c.value);
        EXPECT_EQ(std::signbit(readBack), std::signbit(c.value));
    }
}

TEST_F(OverlayWindowsTest, OverlayWindowsTakeKeyAndMainRole) {
    useTwoScreens();
    overlay.show();
    for (const auto& made : overlay.windows()) {
        EXPECT_TRUE(made->canBecomeKey());
        EXPECT_TRUE(made->canBecomeMain());
    }
}

TEST_F(OverlayWindowsTest, CommandQQuitsAndNothingElseIsTakenFromTheWindow) {
    struct Case {
        const char* name;
        std::uint64_t modifiers;
        std::optional<std::string> characters;
        bool quits;
    };
    const Case cases[] = {
        {"Command-Q", Modifier::Command, "q", true},
        {"Command-Option-Q", Modifier::Command | Modifier::Option, "q", true},
        {"Command-Control-Q", Modifier::Command | Modifier::Control, "q", true},
        {"plain Q", 0, "q", false},
        {"Control-Q", Modifier::Control, "q", false},
        {"Command-Shift-Q", Modifier::Command | Modifier::Shift, "Q", false},
        {"Command-W", Modifier::Command, "w", false},
        {"Command-qq", Modifier::Command, "qq", false},
        {"Command without characters", Modifier::Command, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakeDesktop fresh;
        Overlay quitting{fresh, SleepConfig{}};
        quitting.show();
        KeyEvent event{c.modifiers, c.characters};

        bool handled = fresh.pressKey(event);

        EXPECT_EQ(handled, c.quits);
        EXPECT_EQ(fresh.application().terminationStatus(),
                  c.quits ? std::optional<int>(0) : std::nullopt);
        auto* key = fresh.windowSystem().keyWindow();
        ASSERT_NE(key, nullptr);
        // What the overlay does not take goes on to the window's standard handling.
        EXPECT_EQ(key->standardKeyEquivalents().size(), c.quits ? 0u : 1u);
    }
}

TEST_F(OverlayWindowsTest, CommandQQuitsFromASecondaryWindowToo) {
    useTwoScreens();
    overlay.show();
    EXPECT_TRUE(window(1).pressKey(KeyEvent{Modifier::Command, "q"}));
    EXPECT_EQ(desktop.application().terminations(), std::vector<int>{0});
}

} // namespace
} // namespace vesperlock::test

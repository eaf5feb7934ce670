// The test desktop is what every logic test stands on, so its clock, loop and focus rules are
// checked here.
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

namespace vesperlock::platform::fake {
namespace {

// Runs the given action when the application reports that it has finished launching, so the run
// test can arm its timers only once the application is running.
class RecordingDelegate final : public ApplicationDelegate {
public:
    explicit RecordingDelegate(std::function<void()> onLaunch) : onLaunch_(std::move(onLaunch)) {}
    void applicationDidFinishLaunching() override { onLaunch_(); }

private:
    std::function<void()> onLaunch_;
};

// Virtual time starts at 1000 and advance(3) runs it to 1003: the repeating tick fires at 1001,
// 1002 and 1003; "same deadline" is due at 1002 and fires after the tick due then; "task" fires at
// 1002.5; the timer it schedules, due at 1002.75, still falls inside the same advance.
TEST(FakeEventLoopTest, FiresInDeadlineOrderEachAtItsOwnDeadline) {
    FakeDesktop desktop;
    desktop.setNow(1000);
    std::vector<std::pair<std::string, double>> fired;
    auto& loop = desktop.eventLoop();
    // The returned handle is kept because the timer lives only as long as it does; the next test
    // shows that destroying it cancels the timer.
    auto timer = loop.scheduleRepeating(1.0, [&] { fired.emplace_back("tick", loop.now()); });
    loop.scheduleAfter(2.5, [&] {
        fired.emplace_back("task", loop.now());
        // Scheduled from inside an action and due within the same advance.
        loop.scheduleAfter(0.25, [&] { fired.emplace_back("nested", loop.now()); });
    });
    loop.scheduleAfter(2.0, [&] { fired.emplace_back("same deadline", loop.now()); });

    desktop.advance(3);

    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"tick", 1001},
                                                                  {"tick", 1002},
                                                                  {"same deadline", 1002},
                                                                  {"task", 1002.5},
                                                                  {"nested", 1002.75},
                                                                  {"tick", 1003}}));
    // Once the advance is done, the clock stands at its end, even when no action was due exactly
    // there.
    EXPECT_EQ(desktop.now(), 1003);
    // The one-shot actions are gone, and only the repeating tick is still armed, for 1004.
    EXPECT_EQ(loop.nextDeadline(), 1004);
}

// Left alone, advance(10) would give ten ticks; resetting the handle inside the third action must
// stop the timer at once and leave nothing pending.
TEST(FakeEventLoopTest, DestroyingATimerCancelsItEvenFromItsOwnAction) {
    FakeDesktop desktop;
    int ticks = 0;
    std::unique_ptr<Timer> timer;
    timer = desktop.eventLoop().scheduleRepeating(1, [&] {
        if (++ticks == 3) {
            timer.reset();
        }
    });
    desktop.advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(desktop.eventLoop().pendingCount(), 0u);
}

// run first calls the delegate's launch hook, then moves virtual time forward until terminate is
// called; run returns the code passed to terminate. Here ticks fall at 1 to 64, and terminate is
// due at 64.
TEST(FakeApplicationTest, RunLaunchesThenRunsVirtualTimeUntilTerminate) {
    FakeDesktop desktop;
    desktop.setNow(0);
    auto& app = desktop.application();
    std::unique_ptr<Timer> timer;
    int ticks = 0;
    RecordingDelegate delegate([&] {
        timer = desktop.eventLoop().scheduleRepeating(1, [&] { ++ticks; });
        desktop.eventLoop().scheduleAfter(64, [&] { app.terminate(3); });
    });
    app.setDelegate(&delegate);

    EXPECT_EQ(app.run(), 3);
    EXPECT_EQ(desktop.now(), 64);
    EXPECT_EQ(ticks, 64) << "the tick due at the same moment was armed first";

    // Nothing fires once the application has ended.
    desktop.advance(10);
    EXPECT_EQ(ticks, 64);
}

// With no timers and no terminate, run stops once 100 virtual seconds have passed, returns
// runLimitStatus and reports that the limit was reached.
TEST(FakeApplicationTest, RunStopsAtTheRunLimit) {
    FakeDesktop desktop;
    desktop.setNow(0);
    desktop.application().setRunLimit(100);
    EXPECT_EQ(desktop.application().run(), FakeApplication::runLimitStatus);
    EXPECT_TRUE(desktop.application().runLimitReached());
    EXPECT_EQ(desktop.now(), 100);
}

// A secure field that becomes first responder gets an editor, and that editor, not the field, is
// the window's first responder. A label is refused and the field keeps its editor. A field outside
// this window is also refused. Passing nullptr ends the editing and gives the first responder back
// to the window's own responder.
TEST(FakeWindowTest, SecureFieldIsEditedWhileItsEditorIsFirstResponder) {
    FakeDesktop desktop;
    auto& windows = desktop.windowSystem();
    auto window = windows.makeWindow({0, 0, 100, 100}, WindowStyleMask::Titled, 2, false, nullptr);
    auto content = windows.makeView({0, 0, 100, 100});
    auto* field =
        dynamic_cast<FakeSecureTextField*>(&content->addSubview(windows.makeSecureTextField()));
    auto* label = &content->addSubview(windows.makeLabel("label"));
    window->setContentView(std::move(content));

    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_TRUE(window->makeFirstResponder(field));
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_EQ(window->firstResponder(), field->currentEditor());
    EXPECT_NE(window->firstResponder(), field);

    EXPECT_FALSE(window->makeFirstResponder(label)) << "a label never takes typing";
    EXPECT_NE(field->currentEditor(), nullptr);

    auto elsewhere = windows.makeSecureTextField();
    EXPECT_FALSE(window->makeFirstResponder(elsewhere.get()));

    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_EQ(window->firstResponder(), dynamic_cast<FakeWindow&>(*window).windowResponder());
}

// A borderless window is ordered front and visible, but only the titled window becomes key;
// destroying the key window leaves no key window.
TEST(FakeWindowTest, ABorderlessWindowWithoutHooksCannotBecomeKey) {
    FakeDesktop desktop;
    auto& windows = desktop.windowSystem();
    auto borderless =
        windows.makeWindow({0, 0, 10, 10}, WindowStyleMask::Borderless, 2, false, nullptr);
    borderless->makeKeyAndOrderFront();
    EXPECT_TRUE(borderless->isVisible());
    EXPECT_EQ(windows.keyWindow(), nullptr);

    auto titled = windows.makeWindow({0, 0, 10, 10}, WindowStyleMask::Titled, 2, false, nullptr);
    titled->makeKeyAndOrderFront();
    EXPECT_EQ(windows.keyWindow(), titled.get());
    titled.reset();
    EXPECT_EQ(windows.keyWindow(), nullptr);
}

// The layer colour is recorded only once the view wants a layer; the call made before that is
// dropped, not kept for later.
TEST(FakeViewTest, LayerColourNeedsALayer) {
    FakeDesktop desktop;
    auto view = desktop.windowSystem().makeView({0, 0, 10, 10});
    view->setLayerBackgroundColor(Color{ColorName::Black, 0.5});
    EXPECT_FALSE(ViewRecord::of(view.get())->layerBackgroundColor().has_value());
    view->setWantsLayer(true);
    view->setLayerBackgroundColor(Color{ColorName::Black, 0.5});
    EXPECT_EQ(ViewRecord::of(view.get())->layerBackgroundColor(), (Color{ColorName::Black, 0.5}));
}

// The two views have no common ancestor, so the constraint is refused: it is recorded as an error,
// and the view gets no constraint.
TEST(FakeWindowSystemTest, ConstraintsAcrossSeparateTreesAreRefused) {
    FakeDesktop desktop;
    auto& windows = desktop.windowSystem();
    auto a = windows.makeView({});
    auto b = windows.makeView({});
    windows.activateConstraints(
        {{a.get(), LayoutAttribute::CenterX, b.get(), LayoutAttribute::CenterX, 0}});
    EXPECT_EQ(windows.constraintErrors().size(), 1u);
    EXPECT_TRUE(ViewRecord::of(a.get())->constraints().empty());
}

// With no answer set, a panel cancels and has no URL. After setOpenPanelAnswer, a panel answers OK
// with that path, but only after it has run. Every panel made is recorded with its settings, so
// index 1 is the second panel.
TEST(FakeOpenPanelTest, AnswersWithTheSetFileOrCancels) {
    FakeDesktop desktop;
    auto& windows = desktop.windowSystem();
    auto cancelled = windows.makeOpenPanel();
    EXPECT_EQ(cancelled->runModal(), OpenPanel::responseCancel);
    EXPECT_FALSE(cancelled->url());

    windows.setOpenPanelAnswer("/tmp/import.json");
    auto chosen = windows.makeOpenPanel();
    chosen->setCanChooseDirectories(false);
    EXPECT_FALSE(chosen->url()) << "nothing is chosen before the panel ran";
    EXPECT_EQ(chosen->runModal(), OpenPanel::responseOK);
    EXPECT_EQ(chosen->url(), std::filesystem::path("/tmp/import.json"));
    EXPECT_EQ(windows.openPanels().size(), 2u);
    EXPECT_EQ(windows.openPanels()[1].canChooseDirectories, false);
}

} // namespace
} // namespace vesperlock::platform::fake

/*
 * Exercises the tray menu's commands through AppFixture, which launches the app on a manual clock,
 * picks menu items by name with choose, and records exit statuses in exits. The settings window is
 * built once and only hidden on close, so later choices reuse the same window and form. Saved
 * settings reach the schedule by the next one-second tick, and the settings window is refused
 * while the overlay covers the screens.
 */
#include "tests/app/AppFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace vesperlock::test {
namespace {

using MenuTest = AppFixture;

TEST_F(MenuTest, SettingsOpensOneTitledWindowCentredWithTheForm) {
    SleepConfig config;
    config.message = "Read before sleeping";
    writeConfig(config);
    launch();
    ASSERT_TRUE(choose("settings"));

    SettingsWindow* window = delegate->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), "Vesperlock Settings");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Centred on the primary screen (to the pixel: the frame's own rounding may differ).
    const QPoint offCentre = window->frameGeometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows four pixels of combined drift, so an offset of (2, -2) passes and one of (3, 2)
    // fails.
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << ", " << offCentre.y();
    // The form found the configuration through the controller's location.
    ASSERT_NE(delegate->settingsView(), nullptr);
    EXPECT_EQ(delegate->settingsView()->config().message, "Read before sleeping");
    EXPECT_EQ(window->messageEdit()->text(), "Read before sleeping");
}

TEST_F(MenuTest, SettingsAgainShowsTheSameWindowAndFormAsLeft) {
    launch();
    ASSERT_TRUE(choose("settings"));
    SettingsWindow* window = delegate->settingsWindow();
    SettingsView* form = delegate->settingsView();
    window->messageEdit()->selectAll();
    QTest::keyClicks(window->messageEdit(), "half typed");
    const QPoint movedTo = window->pos() + QPoint(30, 20);
    window->move(movedTo);

    window->close(); // the user closes it: hidden, not destroyed
    EXPECT_FALSE(window->isVisible());
    // A file written meanwhile is not read again by the existing form.
    SleepConfig other;
    other.message = "written elsewhere";
    writeConfig(other);

    // Choosing settings again reuses both objects, so the typed text and the moved position
    // survive and the file written meanwhile is not shown.
    ASSERT_TRUE(choose("settings"));
    EXPECT_EQ(delegate->settingsWindow(), window);
    EXPECT_EQ(delegate->settingsView(), form);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->messageEdit()->text(), "half typed");
    // The form's config already follows the edit field before any save.
    EXPECT_EQ(form->config().message, "half typed");
    EXPECT_EQ(window->pos(), movedTo) << "shown again where the user left it";
}

// At 23:15 a new start of 23:10 puts the present inside the window, yet the overlay waits for the
// next tick instead of coming with the save.
TEST_F(MenuTest, ASaveFromTheSettingsTakesEffectWithinASecond) {
    clock.setNow(at(23, 15));
    launch();
    ASSERT_TRUE(choose("settings"));
    SettingsWindow* window = delegate->settingsWindow();
    window->startEdit()->selectAll();
    QTest::keyClicks(window->startEdit(), "23:10");
    window->messageEdit()->selectAll();
    QTest::keyClicks(window->messageEdit(), "Saved from the form");
    QTest::keyClicks(window->passcodeEdit(), QString::fromUtf8(code.data()));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    ASSERT_EQ(window->noticeLabel()->text(), "Saved: bedtime 23:10\u201308:00");
    EXPECT_FALSE(overlayShown());

    clock.advance(1s);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(delegate->overlay().messageLabel()->text(), "Saved from the form");
    enterCode(code);
    EXPECT_FALSE(overlayShown());
}

TEST_F(MenuTest, NoSettingsWindowWhileTheOverlayIsUp) {
    clock.setNow(at(23, 45));
    writeConfig(withCode());
    launch();
    // From the menu, as from a second start: the window would lie beneath the overlay and take
    // the keys meant for the code field.
    ASSERT_TRUE(choose("settings"));
    EXPECT_FALSE(delegate->showSettings());
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    // Keyboard focus stays on the code field in the overlay's first window.
    EXPECT_EQ(delegate->overlay().windows().front()->focusWidget(), delegate->overlay().field());

    enterCode(code);
    ASSERT_FALSE(overlayShown());
    // Once the code is entered and the overlay is gone, the same request opens the window.
    EXPECT_TRUE(delegate->showSettings());
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
}

TEST_F(MenuTest, QuitEndsTheRunWithStatusZero) {
    launch();
    ASSERT_TRUE(choose("quit"));
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(MenuTest, CtrlQInTheOverlayEndsTheRunWithStatusZero) {
    clock.setNow(at(23, 45));
    launch();
    // The shortcut is sent to the code field itself, and it must act before the field takes the
    // key as typed text.
    QTest::keyClick(delegate->overlay().field(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(delegate->overlay().field()->text(), "") << "nothing typed into the field";
}

TEST_F(MenuTest, CtrlShortcutsChooseItemsWhileTheMenuIsOpen) {
    launch();
    QMenu* menu = delegate->tray()->menu();
    // popup opens the menu without blocking, so the key clicks below reach it while it is open.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(menu->isVisible());
    // Ctrl+Comma both closes the menu and opens the settings window.
    QTest::keyClick(menu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());

    menu->popup(QPoint(10, 10));
    QTest::keyClick(menu, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(MenuTest, CommandsBeforeLaunchDoNotCrash) {
    // The tray does not exist yet; the tick just skips it.
    construct();
    // toggle and showPreview are called with no launch; toggling here leaves the app not enabled.
    delegate->toggle();
    delegate->showPreview();
    EXPECT_FALSE(delegate->enabled());
    EXPECT_FALSE(overlayShown());
}

} // namespace
} // namespace vesperlock::test

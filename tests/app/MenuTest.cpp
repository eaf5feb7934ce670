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

TEST_F(MenuTest, SettingsOpensOneTitledFixedSizeWindowCentredWithTheForm) {
    SleepConfig config;
    config.message = "Read before sleeping";
    writeConfig(config);
    launch();
    ASSERT_TRUE(choose("Settings\u2026"));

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
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << ", " << offCentre.y();
    // The form found the configuration through the controller's location.
    ASSERT_NE(delegate->settingsView(), nullptr);
    EXPECT_EQ(delegate->settingsView()->config().message, "Read before sleeping");
    EXPECT_EQ(window->messageEdit()->text(), "Read before sleeping");
}

TEST_F(MenuTest, SettingsAgainShowsTheSameWindowAndFormAsLeft) {
    launch();
    ASSERT_TRUE(choose("Settings\u2026"));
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

    ASSERT_TRUE(choose("Settings\u2026"));
    EXPECT_EQ(delegate->settingsWindow(), window);
    EXPECT_EQ(delegate->settingsView(), form);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->messageEdit()->text(), "half typed");
    EXPECT_EQ(form->config().message, "half typed");
    EXPECT_EQ(window->pos(), movedTo) << "shown again where the user left it";
}

TEST_F(MenuTest, ASaveFromTheSettingsTakesEffectWithinASecond) {
    clock.setNow(at(23, 45));
    launch();
    ASSERT_TRUE(choose("Settings\u2026"));
    SettingsWindow* window = delegate->settingsWindow();
    window->messageEdit()->selectAll();
    QTest::keyClicks(window->messageEdit(), "Saved from the form");
    QTest::keyClicks(window->passcodeEdit(), QString::fromUtf8(code.data()));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    ASSERT_EQ(window->noticeLabel()->text(), "Saved");

    clock.advance(1);
    EXPECT_EQ(delegate->config().message, "Saved from the form");
    EXPECT_EQ(delegate->overlay().messageLabel()->text(), "Saved from the form");
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1", "OVERLAY hidden",
                                        "OVERLAY screen=0", "OVERLAY screen=1"}));
    enterCode(code);
    EXPECT_FALSE(overlayShown());
}

TEST_F(MenuTest, SettingsOpenedUnderTheOverlayLeaveTheKeyboardToTheCodeField) {
    clock.setNow(at(23, 45));
    launch();
    ASSERT_TRUE(choose("Settings\u2026"));
    QLineEdit* field = delegate->overlay().field();
    // Every activation request has been handled once the window system has been quiet a while.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(QGuiApplication::focusWindow(),
              delegate->overlay().windows().front()->windowHandle());
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
}

TEST_F(MenuTest, QuitEndsTheRunWithStatusZero) {
    launch();
    ASSERT_TRUE(choose("Quit Vesperlock"));
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(MenuTest, CtrlQInTheOverlayEndsTheRunWithStatusZero) {
    clock.setNow(at(23, 45));
    launch();
    QTest::keyClick(delegate->overlay().field(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(delegate->overlay().field()->text(), "") << "nothing typed into the field";
}

TEST_F(MenuTest, CtrlShortcutsChooseItemsWhileTheMenuIsOpen) {
    launch();
    QMenu* menu = delegate->menu();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());

    menu->popup(QPoint(10, 10));
    QTest::keyClick(menu, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exits, std::vector<int>{0});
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

#include "tests/overlay/OverlayTest.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <charconv>
#include <cmath>

namespace vesperlock::test {
namespace {

using OverlayWindowsTest = OverlayTest;

TEST_F(OverlayWindowsTest, ShowCoversEveryScreenPrimaryFirstAndReportsEachFrame) {
    overlay.show();

    ASSERT_EQ(overlay.windows().size(), 2u);
    EXPECT_EQ(output.outputLines(),
              (std::vector<std::string>{"OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)",
                                        "OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)"}));
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QRect frames[] = {{0, 0, 1280, 800}, {1280, 0, 800, 600}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        OverlayWindow& made = window(i);
        EXPECT_TRUE(made.isVisible());
        EXPECT_TRUE(made.isFullScreen());
        EXPECT_EQ(made.geometry(), frames[i]);
        EXPECT_EQ(made.windowHandle()->screen()->geometry(), frames[i]);
        EXPECT_TRUE(made.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(made.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(made.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Only the first window takes the keyboard; the second maps without taking the focus.
    EXPECT_FALSE(window(0).testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window(1).testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_NE(overlay.field(), nullptr);
    EXPECT_EQ(overlay.field()->window(), &window(0));
    EXPECT_EQ(window(1).findChildren<QLabel*>().size(), 0);
    EXPECT_EQ(window(1).findChildren<QLineEdit*>().size(), 0);
}

TEST_F(OverlayWindowsTest, EveryScreenIsBlurredAndDimmedEdgeToEdge) {
    overlay.show();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        OverlayWindow& made = window(i);
        made.layout()->activate();
        made.backdrop()->layout()->activate();
        EXPECT_EQ(made.backdrop()->geometry(), made.rect());
        EXPECT_EQ(made.dimming()->geometry(), made.backdrop()->rect());
        EXPECT_EQ(made.dimming()->palette().color(QPalette::Window).rgb(), qRgb(0, 0, 0));
        // The dimming is painted, not only set.
        QImage shown(4, 4, QImage::Format_RGB32);
        shown.fill(Qt::white);
        made.dimming()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_NEAR(qGray(shown.pixel(1, 1)), 115, 3) << "white under 0.55 black";
    }
}

// Qt's raster engine splits a translucent fill of 96 rows or more over helper threads and waits
// for them: with the overlay up, each change of the clock would wake the process several times
// more than its one tick a second.
TEST_F(OverlayWindowsTest, PaintingTheOverlayStartsNoHelperThread) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    if (!tasks.exists()) {
        GTEST_SKIP() << "counts threads through /proc";
    }
    const auto threads = [&tasks] {
        return tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();

    overlay.show();
    ASSERT_TRUE(eventually([this] {
        return window(0).windowHandle()->isExposed() && window(1).windowHandle()->isExposed();
    }));
    ASSERT_GE(overlay.clockLabel()->height(), 96);
    overlay.clockLabel()->repaint();
    for (OverlayWindow* made : overlay.windows()) {
        made->repaint();
    }

    // The backdrop's own worker ends once its picture is blurred; a pool's threads would stay.
    EXPECT_TRUE(eventually([&] { return threads() == before; }))
        << threads() << " threads, " << before << " before";
}

TEST_F(OverlayWindowsTest, ShowWhileShownChangesNothing) {
    overlay.show();
    const std::vector<OverlayWindow*> before = overlay.windows();
    QLabel* clock = overlay.clockLabel();

    overlay.show();

    EXPECT_EQ(overlay.windows(), before);
    EXPECT_EQ(overlay.clockLabel(), clock);
    EXPECT_EQ(output.outputLines().size(), 2u);
}

TEST_F(OverlayWindowsTest, HideRemovesEveryWindowAndKeepsTheConfiguration) {
    overlay.config.message = "Bed";
    overlay.show();

    overlay.hide();

    EXPECT_EQ(output.outputLines().back(), "OVERLAY hidden");
    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_EQ(overlay.clockLabel(), nullptr);
    EXPECT_EQ(overlay.hintLabel(), nullptr);
    EXPECT_EQ(overlay.field(), nullptr);
    EXPECT_EQ(overlay.config.message, "Bed");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overlayWindowsAlive(), 0) << "the windows are released, not only hidden";
}

TEST_F(OverlayWindowsTest, HideWithoutWindowsStillReports) {
    overlay.hide();
    overlay.hide();
    EXPECT_EQ(output.outputLines(), (std::vector<std::string>{"OVERLAY hidden", "OVERLAY hidden"}));
    EXPECT_EQ(overlayWindowsAlive(), 0);
}

TEST_F(OverlayWindowsTest, ShowAfterHideBuildsAfreshFromTheCurrentConfiguration) {
    overlay.show();
    overlay.hide();
    overlay.config.message = "Lights out";
    overlay.show();

    ASSERT_EQ(overlay.windows().size(), 2u);
    EXPECT_EQ(overlay.messageLabel()->text(), "Lights out");
    EXPECT_EQ(output.outputTags(),
              (std::vector<std::string>{"OVERLAY screen=0", "OVERLAY screen=1", "OVERLAY hidden",
                                        "OVERLAY screen=0", "OVERLAY screen=1"}));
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
        const std::string line = Overlay::screenLine(0, c.value, 0, 800, 600);
        const std::string prefix = "OVERLAY screen=0 frame=(";
        ASSERT_TRUE(line.starts_with(prefix));
        EXPECT_TRUE(line.ends_with(", 0.0, 800.0, 600.0)")) << line;
        std::string number = line.substr(prefix.size(), line.find(',') - prefix.size());
        EXPECT_EQ(number, c.text);
        double readBack = 0;
        std::from_chars(number.data(), number.data() + number.size(), readBack);
        EXPECT_EQ(readBack, c.value);
        EXPECT_EQ(std::signbit(readBack), std::signbit(c.value));
    }
}

TEST_F(OverlayWindowsTest, CtrlQQuitsFromEitherWindowAndNothingElseDoes) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quits;
    };
    const Case cases[] = {
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, true},
        {"Ctrl+Alt+Q", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, true},
        {"Ctrl+Meta+Q", Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier, true},
        {"plain Q", Qt::Key_Q, Qt::NoModifier, false},
        {"Meta+Q", Qt::Key_Q, Qt::MetaModifier, false},
        {"Ctrl+Shift+Q", Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, false},
    };
    overlay.show();
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(c.name) + " in window " + std::to_string(i));
            QSignalSpy quits(&overlay, &Overlay::quitRequested);
            // In the first window the key reaches the code field first, as it has the focus.
            QWidget* target = i == 0 ? static_cast<QWidget*>(overlay.field()) : &window(i);
            QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.modifiers);
            EXPECT_EQ(quits.count(), c.quits ? 1 : 0);
        }
    }
    EXPECT_EQ(overlay.windows().size(), 2u) << "quitting is the application's to do";
}

// The window manager may focus the second window (a click, a window mapped again): what is
// typed there still reaches the code field, once, and the right code unlocks.
TEST_F(OverlayWindowsTest, KeysTypedIntoAnotherOverlayWindowReachTheCodeField) {
    overlay.config.passcodeSHA256 = SleepConfig::hash("1234");
    overlay.show();
    QSignalSpy unlocks(&overlay, &Overlay::unlocked);
    QTest::keyClicks(&window(1), "12x");
    QTest::keyClick(&window(1), Qt::Key_Backspace);
    QTest::keyClick(&window(1), Qt::Key_D, Qt::AltModifier);
    QTest::keyClicks(&window(1), "34");
    EXPECT_EQ(overlay.field()->text(), "1234");
    QTest::keyClick(&window(1), Qt::Key_Return);
    EXPECT_EQ(unlocks.count(), 1);
    EXPECT_EQ(overlay.field()->text(), "");
    // Typed in the field itself, each key counts once.
    QTest::keyClicks(overlay.field(), "56");
    QTest::keyClick(overlay.field(), Qt::Key_F5);
    EXPECT_EQ(overlay.field()->text(), "56");
}

TEST_F(OverlayWindowsTest, CtrlOnTheUsQKeyQuitsWhateverNonLatinLetterTheLayoutGivesIt) {
    struct Case {
        const char* layout;
        int key;      // what the active layout makes of the key
        quint32 code; // the key pressed, as X11 and Wayland number it
        bool quits;
    };
    const Case cases[] = {
        {"Russian, the key where US has Q", 0x0419 /* Й */, 24, true},
        {"Greek, the key where US has Q", Qt::Key_Semicolon, 24, true},
        {"Hebrew, the key where US has Q", Qt::Key_Slash, 24, true},
        {"Arabic, the key where US has Q", 0x0636 /* ض */, 24, true},
        {"Russian, the key where US has W", 0x0426 /* Ц */, 25, false},
        {"French, the key where US has Q", Qt::Key_A, 24, false},
        {"French, its own Q elsewhere", Qt::Key_Q, 38, true},
    };
    overlay.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QSignalSpy quits(&overlay, &Overlay::quitRequested);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::ControlModifier, c.code, 0, 0);
        QApplication::sendEvent(overlay.field(), &press);
        EXPECT_EQ(quits.count(), c.quits ? 1 : 0);
    }
}

TEST_F(OverlayWindowsTest, WindowsThatSomeoneElseDisplacesComeBackSilently) {
    struct Case {
        const char* what;
        std::size_t window;
        void (*displace)(OverlayWindow&);
    };
    const Case cases[] = {
        {"the window manager's close", 0, [](OverlayWindow& w) { w.close(); }},
        {"minimised", 0, [](OverlayWindow& w) { w.showMinimized(); }},
        {"minimised, second screen", 1, [](OverlayWindow& w) { w.showMinimized(); }},
        {"moved onto the first screen", 1, [](OverlayWindow& w) { w.move(0, 0); }},
        {"moved off its screen", 0, [](OverlayWindow& w) { w.move(-300, 40); }},
        // Hidden without a word: only the next tick's check can tell.
        {"hidden", 1, [](OverlayWindow& w) { w.hide(); }},
    };
    overlay.show();
    const std::size_t lines = output.outputLines().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayWindow& displaced = window(c.window);
        c.displace(displaced);
        QApplication::processEvents();
        tick();
        EXPECT_TRUE(eventually([&] { return displaced.covers(); }));
        EXPECT_TRUE(displaced.isVisible());
        EXPECT_FALSE(displaced.isMinimized());
        EXPECT_EQ(displaced.geometry(), displaced.targetScreen()->geometry());
        EXPECT_EQ(overlay.windows().size(), 2u);
        // The first window has the window system's focus, with the code field as its focus.
        EXPECT_TRUE(eventually([&] {
            return QGuiApplication::focusWindow() == window(0).windowHandle() &&
                   window(0).focusWidget() == overlay.field();
        }));
    }
    EXPECT_EQ(output.outputLines().size(), lines) << "putting a window back prints nothing";
}

TEST_F(OverlayWindowsTest, AWindowThatCannotMatchItsScreenIsNotPutBackAtEveryTick) {
    overlay.show();
    OverlayWindow& stuck = window(1);
    // As a window manager that moves the window onto the first screen whenever it is shown.
    struct Mover : QObject {
        int shows = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                ++shows;
                auto* window = static_cast<QWidget*>(watched);
                QTimer::singleShot(0, window, [window] { window->move(0, 0); });
            }
            return false;
        }
    } manager;
    stuck.installEventFilter(&manager);
    stuck.move(0, 0);
    const std::size_t lines = output.outputLines().size();

    for (int second = 0; second < 120; ++second) {
        clock.advance(1s);
        tick();
        QApplication::processEvents();
    }

    // Tried again after 1, 2, 4, ... seconds, not at every tick or every move; the other way
    // gets a series of its own.
    EXPECT_GE(manager.shows, 3) << "it keeps trying";
    EXPECT_LE(manager.shows, 16);
    EXPECT_EQ(output.outputLines().size(), lines) << "nothing rebuilt";
    EXPECT_TRUE(window(0).covers());
    // After the first try that did not take, the other way: without the window manager. Never
    // the first window, which takes the keyboard.
    EXPECT_TRUE(stuck.bypassesWindowManager());
    EXPECT_FALSE(window(0).bypassesWindowManager());
}

TEST_F(OverlayWindowsTest, ScreensThatKeepChangingRebuildTheOverlayAtMostOnceASecond) {
    overlay.show();
    const auto rebuilds = [this] {
        const std::vector<std::string> lines = output.outputLines();
        return std::count(lines.begin(), lines.end(), "OVERLAY hidden");
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto changes = [screen](int count) {
        for (int i = 0; i < count; ++i) {
            emit screen->geometryChanged(screen->geometry());
        }
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
    };
    // One change, many signals: one rebuild.
    clock.advance(5s);
    changes(20);
    EXPECT_EQ(rebuilds(), 1);

    // Another change half a second on waits for the tick a second after the last rebuild.
    clock.advance(0.5s);
    changes(3);
    tick();
    EXPECT_EQ(rebuilds(), 1);
    clock.advance(0.5s);
    tick();
    EXPECT_EQ(rebuilds(), 2);
    clock.advance(1s);
    tick();
    EXPECT_EQ(rebuilds(), 2);
    ASSERT_EQ(overlay.windows().size(), 2u);
    EXPECT_TRUE(eventually([this] { return window(0).covers() && window(1).covers(); }));
}

TEST_F(OverlayWindowsTest, AChangeTheTickHasRebuiltForIsNotRebuiltAgain) {
    overlay.show();
    const std::size_t lines = output.outputLines().size();
    QScreen* screen = QGuiApplication::primaryScreen();
    clock.advance(5s);
    // The signal arrives; before its deferred rebuild runs, the windows are made afresh anyway
    // (the tick rebuilt them, or the configuration changed).
    emit screen->geometryChanged(screen->geometry());
    clock.advance(0.1s);
    overlay.hide();
    overlay.show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(output.outputLines().size(), lines + 3) << "one hide and show, not two";
}

TEST_F(OverlayWindowsTest, AModalDialogGoesWhenTheOverlayComes) {
    bool shownWhileOpen = false;
    int result = -1;
    QTimer::singleShot(0, &overlay, [&] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        overlay.show();
        shownWhileOpen = true;
    });
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    result = dialog.exec();

    EXPECT_TRUE(shownWhileOpen);
    EXPECT_EQ(result, QDialog::Rejected) << "closed as if cancelled";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With no modal window left, nothing blocks the overlay: the code field takes keys.
    QTest::keyClicks(overlay.field(), "typed");
    EXPECT_EQ(overlay.field()->text(), "typed");
}

} // namespace
} // namespace vesperlock::test

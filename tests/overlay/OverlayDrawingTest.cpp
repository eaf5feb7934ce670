// What a person sees of the overlay, read back from its pixels. ctest runs these on several
// desktops: the default one, scale factors 1.25 to 3, a mixed pair of pixel ratios and a short
// primary screen; they hold on whichever screens the program runs with.
#include "overlay/ClockFace.h"
#include "tests/overlay/OverlayTest.h"

#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace vesperlock::test {
namespace {

class OverlayDrawingTest : public OverlayTest {
protected:
    // Shows the overlay and waits until its first window is laid out and exposed.
    void showAndSettle() {
        overlay.show();
        window(0).layout()->activate();
        ASSERT_TRUE(eventually([this] { return window(0).windowHandle()->isExposed(); }));
    }
    QRect inFirstWindow(const QWidget* widget) {
        return QRect(widget->mapTo(&window(0), QPoint(0, 0)), widget->size());
    }
    static QScreen* firstScreen() { return QGuiApplication::primaryScreen(); }
};

// The pixels brighter than the darkest text of the overlay (the quit line, white at 0.3 over the
// dimmed backdrop) inside a rectangle given in the window's own coordinates.
int litPixels(const QImage& shot, const QRect& area) {
    const qreal ratio = shot.devicePixelRatio();
    const QRect device(
        QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
        QPoint(qRound((area.right() + 1) * ratio) - 1, qRound((area.bottom() + 1) * ratio) - 1));
    const QRect inside = device.intersected(shot.rect());
    int lit = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            lit += qGray(shot.pixel(x, y)) > 50 ? 1 : 0;
        }
    }
    return lit;
}

// The bounding box of the lit pixels of an image.
QRect litBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 50) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

TEST_F(OverlayDrawingTest, EveryRowIsDrawnOnTheFirstScreen) {
    overlay.config.message = "Time to sleep";
    overlay.config.passcodeSHA256 = SleepConfig::hash("1234");
    showAndSettle();
    const QImage shot = window(0).grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), window(0).devicePixelRatioF());
    SCOPED_TRACE("pixel ratio " + std::to_string(shot.devicePixelRatio()) + ", screen " +
                 std::to_string(firstScreen()->geometry().width()) + "x" +
                 std::to_string(firstScreen()->geometry().height()));

    struct Row {
        const char* what;
        QWidget* widget;
    };
    const Row rows[] = {
        {"clock", overlay.clockLabel()},        {"message", overlay.messageLabel()},
        {"hint", overlay.hintLabel()},          {"field", overlay.field()},
        {"quit line", overlay.quitHintLabel()},
    };
    const QRect screen = window(0).rect();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.widget->isVisible());
        const QRect area = inFirstWindow(row.widget);
        EXPECT_TRUE(screen.contains(area)) << "row at " << area.x() << "," << area.y() << " "
                                           << area.width() << "x" << area.height();
        // A few strokes at least, whatever the size the row shrank to.
        EXPECT_GT(litPixels(shot, area), 20) << "nothing drawn";
    }
    // Between the rows lies the dimmed backdrop only.
    const QRect belowQuitLine(0, inFirstWindow(overlay.quitHintLabel()).bottom() + 1,
                              screen.width(), 4);
    EXPECT_EQ(litPixels(shot, belowQuitLine), 0);
}

TEST_F(OverlayDrawingTest, TheClockLooksAsALabelWouldDrawIt) {
    showAndSettle();
    QLabel* clock = overlay.clockLabel();
    ASSERT_NE(qobject_cast<ClockFace*>(clock), nullptr);
    for (const char* time : {"23:45", "00:00", "12:07"}) {
        SCOPED_TRACE(time);
        clock->setText(QString::fromLatin1(time));
        // The same text in a plain label of the same font, colour and size, drawn by Qt.
        QLabel plain;
        plain.setFont(clock->font());
        plain.setPalette(clock->palette());
        plain.setAlignment(clock->alignment());
        plain.setText(clock->text());
        plain.setAttribute(Qt::WA_TranslucentBackground);
        plain.resize(clock->size());
        QImage expected(clock->size() * clock->devicePixelRatioF(), QImage::Format_ARGB32);
        expected.setDevicePixelRatio(clock->devicePixelRatioF());
        expected.fill(Qt::black);
        plain.render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage drawn(expected.size(), QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(clock->devicePixelRatioF());
        drawn.fill(Qt::black);
        clock->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);

        const QRect want = litBounds(expected);
        const QRect got = litBounds(drawn);
        ASSERT_FALSE(want.isEmpty());
        ASSERT_FALSE(got.isEmpty()) << "the clock is blank";
        // The same place and size, to a pixel of rounding.
        for (const auto& [a, b] : {std::pair{want.left(), got.left()},
                                   {want.top(), got.top()},
                                   {want.right(), got.right()},
                                   {want.bottom(), got.bottom()}}) {
            EXPECT_NEAR(a, b, 1);
        }
        const int wantLit = litPixels(expected, expected.rect());
        const int gotLit = litPixels(drawn, drawn.rect());
        EXPECT_NEAR(gotLit, wantLit, wantLit / 10);
    }
}

TEST_F(OverlayDrawingTest, TheWindowsStayTheirScreensAndTheFieldStaysOnScreen) {
    struct Case {
        const char* what;
        std::string message;
    };
    const Case cases[] = {
        {"short", "Time to sleep"},
        {"a very long line", std::string(5000, 'w')},
        {"line separators", "Sleep" +
                                [] {
                                    std::string separators;
                                    for (int i = 0; i < 400; ++i) {
                                        separators += "\u2028";
                                    }
                                    return separators;
                                }() +
                                "now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.config.message = c.message;
        showAndSettle();
        for (std::size_t i = 0; i < overlay.windows().size(); ++i) {
            EXPECT_EQ(window(i).geometry(), window(i).targetScreen()->geometry()) << "window " << i;
        }
        const QRect screen = window(0).rect();
        EXPECT_TRUE(screen.contains(inFirstWindow(overlay.field())));
        EXPECT_TRUE(screen.contains(inFirstWindow(overlay.quitHintLabel())));
        // No row squeezed below its own height: its text would be cut.
        for (const QWidget* row : {static_cast<const QWidget*>(overlay.clockLabel()),
                                   static_cast<const QWidget*>(overlay.messageLabel()),
                                   static_cast<const QWidget*>(overlay.hintLabel()),
                                   static_cast<const QWidget*>(overlay.field()),
                                   static_cast<const QWidget*>(overlay.quitHintLabel())}) {
            if (row->isVisible()) {
                EXPECT_GE(row->height(), row->sizeHint().height())
                    << row->metaObject()->className();
            }
        }
        // The clock keeps at least the message's size: it gives way first, not alone.
        if (overlay.clockLabel()->isVisible()) {
            EXPECT_GE(overlay.clockLabel()->font().pixelSize(),
                      overlay.messageLabel()->font().pixelSize());
        }
        // Shrunk, it shrinks no further than it must: the rows still fill most of the height.
        if (overlay.clockLabel()->font().pixelSize() < 96) {
            const int top = inFirstWindow(overlay.clockLabel()->isVisible()
                                              ? static_cast<QWidget*>(overlay.clockLabel())
                                              : overlay.field())
                                .top();
            EXPECT_GE(inFirstWindow(overlay.quitHintLabel()).bottom() - top,
                      screen.height() * 3 / 4);
        }
        // A second's ticks: nothing to put back, nothing rebuilt.
        const std::size_t lines = output.outputLines().size();
        for (int second = 0; second < 5; ++second) {
            clock.advance(1s);
            tick();
            QApplication::processEvents();
        }
        EXPECT_EQ(output.outputLines().size(), lines);
        overlay.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace vesperlock::test

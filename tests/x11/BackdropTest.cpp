#include "platform/WindowShield.h"
#include "platform/x11/BackdropBlur.h"
#include "platform/x11/BackdropWidget.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vesperlock::platform::x11 {
namespace {

TEST(BackdropBlurTest, NothingGivesNothing) {
    EXPECT_TRUE(BackdropBlur::blur(QImage()).isNull());
}

TEST(BackdropBlurTest, AFlatPictureKeepsItsColourAtAQuarterOfItsSize) {
    // Sizes that do not divide by the downscale, down to less than one scaled pixel.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(200, 120), QSize(50, 30)},
        {QSize(203, 121), QSize(50, 30)},
        {QSize(1920, 1080), QSize(480, 270)},
        {QSize(3, 2), QSize(1, 1)},
    };
    for (const auto& [size, reduced] : cases) {
        QImage flat(size, QImage::Format_RGB32);
        flat.fill(QColor(40, 80, 120));
        const QImage blurred = BackdropBlur::blur(flat);
        EXPECT_EQ(blurred.size(), reduced) << size.width() << "x" << size.height();
        EXPECT_EQ(QColor(blurred.pixel(reduced.width() / 2, reduced.height() / 2)),
                  QColor(40, 80, 120))
            << size.width() << "x" << size.height();
    }
}

TEST(BackdropBlurTest, EachReducedPixelIsTheMeanOfItsBlockInEveryChannel) {
    // Blocks of 4x4 (an even split) and of up to 7x7 (a width just under twice the scale),
    // filled with extremes: the channels must neither overflow into nor mix with each other.
    for (const QSize size : {QSize(16, 8), QSize(7, 7)}) {
        const QSize small = BackdropBlur::reducedSize(size);
        QImage source(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                source.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 255) : qRgb(0, 255, 3));
            }
        }
        const QImage reduced = BackdropBlur::averagedDown(source, small);
        ASSERT_EQ(reduced.size(), small);
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) {
                int red = 0, green = 0, blue = 0, count = 0;
                const int left = x * size.width() / small.width();
                const int right = (x + 1) * size.width() / small.width();
                const int top = y * size.height() / small.height();
                const int bottom = (y + 1) * size.height() / small.height();
                for (int sy = top; sy < bottom; ++sy) {
                    for (int sx = left; sx < right; ++sx) {
                        const QRgb p = source.pixel(sx, sy);
                        red += qRed(p);
                        green += qGreen(p);
                        blue += qBlue(p);
                        ++count;
                    }
                }
                const QRgb p = reduced.pixel(x, y);
                EXPECT_EQ(qRed(p), red / count) << size.width() << " " << x << "," << y;
                EXPECT_EQ(qGreen(p), green / count) << size.width() << " " << x << "," << y;
                EXPECT_EQ(qBlue(p), blue / count) << size.width() << " " << x << "," << y;
            }
        }
    }
}

TEST(BackdropBlurTest, AnEdgeBecomesAGradient) {
    QImage edge(400, 100, QImage::Format_RGB32);
    edge.fill(Qt::black);
    for (int y = 0; y < edge.height(); ++y) {
        for (int x = 200; x < edge.width(); ++x) {
            edge.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    // Painted back at full size, as the backdrop does.
    const QImage soft = BackdropBlur::painted(BackdropBlur::blur(edge), edge.size());
    const int middle = qGray(soft.pixel(200, 50));
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 195);
    EXPECT_LT(qGray(soft.pixel(5, 50)), 20);
    EXPECT_GT(qGray(soft.pixel(395, 50)), 235);
}

// A blurred picture scaled up as Qt's smooth scaling would, within a step or two of rounding,
// whether the sizes divide or not; and any part of it is the same pixels as that part of the
// whole, so a partial repaint leaves no seam.
TEST(BackdropBlurTest, ScalingUpMatchesSmoothScalingAndAPartMatchesTheWhole) {
    QImage noise(120, 68, QImage::Format_RGB32);
    std::uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y,
                           qRgb(int(seed >> 24), int((seed >> 16) & 0xff), (x * 2 + y) & 0xff));
        }
    }
    const QImage small = BackdropBlur::blurReduced(noise);
    for (const QSize full : {QSize(480, 272), QSize(683, 384), QSize(121, 69)}) {
        const QImage qt = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage ours = BackdropBlur::painted(small, full);
        ASSERT_EQ(ours.size(), full);
        int worst = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                const QRgb a = qt.pixel(x, y);
                const QRgb b = ours.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 2) << full.width() << "x" << full.height();

        const QRect part(full.width() / 3, full.height() / 5, 37, 41);
        EXPECT_EQ(BackdropBlur::scaledUp(small, full, part), ours.copy(part))
            << full.width() << "x" << full.height();
    }
}

TEST(BackdropBlurTest, OnlyAPictureOfNothingIsBlank) {
    QImage black(64, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage oneLitPixel = black;
    oneLitPixel.setPixel(63, 47, qRgb(0, 0, 1));
    QImage dark(64, 48, QImage::Format_RGB32);
    dark.fill(QColor(24, 24, 28));
    // Alpha says nothing about what the screen showed.
    QImage transparentBlack(64, 48, QImage::Format_ARGB32);
    transparentBlack.fill(Qt::transparent);

    EXPECT_TRUE(BackdropBlur::isBlank(QImage()));
    EXPECT_TRUE(BackdropBlur::isBlank(black));
    EXPECT_TRUE(BackdropBlur::isBlank(transparentBlack));
    EXPECT_FALSE(BackdropBlur::isBlank(oneLitPixel));
    EXPECT_FALSE(BackdropBlur::isBlank(dark));
}

TEST(BackdropWidgetTest, WithNothingToGrabItPaintsTheFallbackColour) {
    // Beyond every screen there is nothing to grab (the offscreen screens themselves hand out
    // uninitialised pictures).
    QWidget window;
    window.setGeometry(-5000, -5000, 200, 150);
    QWidget* backdrop = WindowShield::makeBackdrop(&window);
    backdrop->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage painted = backdrop->grab().toImage();
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(QColor(painted.pixel(100, 75)), BackdropWidget::fallbackColor());
    EXPECT_NE(QColor(painted.pixel(100, 75)), QColor(Qt::black));
}

} // namespace
} // namespace vesperlock::platform::x11

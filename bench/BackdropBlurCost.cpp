// The cost of the overlay's backdrop on every screen: grabbing the screen and blurring it
// (BackdropBlur, as the overlay windows do before they are mapped). Built and run by
// blur-cost.sh on a virtual desktop; prints the median of several rounds per screen, then the
// wall time for all screens as the overlay does it: each blur on a worker thread while the next
// screen is grabbed.
#include "platform/x11/BackdropBlur.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr int rounds = 15;
    double totalGrab = 0;
    double totalBlur = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        std::vector<double> grabs;
        std::vector<double> blurs;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QPixmap grab = screen->grabWindow(0);
            grabs.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            const QPixmap blurred =
                QPixmap::fromImage(vesperlock::platform::x11::BackdropBlur::blur(grab.toImage()));
            blurs.push_back(timer.nsecsElapsed() / 1e6);
            if (blurred.isNull()) {
                std::printf("screen %s: nothing grabbed\n", qPrintable(screen->name()));
                return 1;
            }
        }
        const QRect g = screen->geometry();
        std::printf("screen %dx%d: grab %.1f ms, blur %.1f ms (median of %d)\n", g.width(),
                    g.height(), median(grabs), median(blurs), rounds);
        totalGrab += median(grabs);
        totalBlur += median(blurs);
    }
    std::printf("all screens one after the other: grab %.1f ms + blur %.1f ms = %.1f ms\n",
                totalGrab, totalBlur, totalGrab + totalBlur);
    std::vector<double> overlapped;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::future<QImage>> blurs;
        for (QScreen* screen : QGuiApplication::screens()) {
            blurs.push_back(
                std::async(std::launch::async, [image = screen->grabWindow(0).toImage()] {
                    return vesperlock::platform::x11::BackdropBlur::blur(image);
                }));
        }
        for (auto& blur : blurs) {
            QPixmap::fromImage(blur.get());
        }
        overlapped.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("all screens as the overlay does it (blur beside the next grab): %.1f ms\n",
                median(overlapped));
    return 0;
}

#include "platform/qt/QtTimer.h"

#include <cmath>

namespace vesperlock::platform::qt {

QtTimer::QtTimer(double intervalSeconds, std::function<void()> action) {
    // A coarse timer may fire up to 5% late, which lets the system batch wakeups; a once-a-second
    // check needs no better.
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.setInterval(static_cast<int>(std::lround(intervalSeconds * 1000)));
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [run = std::move(action)] { run(); });
    timer_.start();
}

} // namespace vesperlock::platform::qt

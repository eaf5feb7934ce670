/*
 * Gives the platform layer wall-clock time in seconds and timers on Qt's main loop. Repeating
 * timers are returned as owned QtTimer objects. Single shots are attached to a private QObject, so
 * they are dropped if the loop object goes away before they fire.
 */
#include "platform/qt/QtEventLoop.h"

#include "platform/qt/QtTimer.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace vesperlock::platform::qt {

double QtEventLoop::now() const {
    // Seconds since the system clock's epoch as a double, with the fraction kept. It follows the
    // system clock, so it moves when the clock is set.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

std::unique_ptr<platform::Timer> QtEventLoop::scheduleRepeating(double intervalSeconds,
                                                                std::function<void()> action) {
    return std::make_unique<QtTimer>(intervalSeconds, std::move(action));
}

void QtEventLoop::scheduleAfter(double delaySeconds, std::function<void()> action) {
    // A precise single shot: never earlier than the deadline.
    const auto delay = std::chrono::milliseconds(
        static_cast<long long>(std::ceil(std::max(0.0, delaySeconds) * 1000)));
    // The delay is rounded up to whole milliseconds and a negative delay becomes zero. For
    // example, 0.0012 s waits 2 ms, and -3 s fires on the loop's next pass.
    QTimer::singleShot(delay, Qt::PreciseTimer, &context_, [run = std::move(action)] { run(); });
}

} // namespace vesperlock::platform::qt

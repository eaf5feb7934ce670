#include "app/SystemClock.h"

#include <QTimer>

#include <ctime>

namespace vesperlock {

Moment SystemClock::now() const {
    return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now());
}

Elapsed SystemClock::elapsed() const {
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);
    return Elapsed(
        Seconds(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9));
}

void SystemClock::every(std::chrono::milliseconds interval, QObject* context,
                        std::function<void()> action) {
    auto* timer = new QTimer(context);
    // A coarse timer may fire up to 5% late, which lets the system batch wakeups; a
    // once-a-second check needs no better.
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, context, std::move(action));
    timer->start(interval);
}

void SystemClock::after(std::chrono::milliseconds delay, QObject* context,
                        std::function<void()> action) {
    // Precise: a delayed step must never run before its deadline.
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(action));
}

} // namespace vesperlock

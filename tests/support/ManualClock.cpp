/*
 * Runs scheduled actions as a test moves time forward, rather than waiting for real time to pass.
 * Timers hold a due time in elapsed seconds, an interval that is 0 for a one-shot timer, and a
 * counter that keeps equal due times in the order they were added. fireNext drops timers whose
 * context object is gone, runs the earliest timer due within a limit, and reschedules repeating
 * timers. advanceTo and advanceUntil repeat fireNext, then move elapsed_ and now_ forward
 * together.
 */
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace vesperlock::test {

void ManualClock::every(std::chrono::milliseconds interval, QObject* context,
                        std::function<void()> action) {
    const double seconds = std::chrono::duration<double>(interval).count();
    // The interval serves as both the first delay and the period.
    add(seconds, seconds, context, std::move(action));
}

void ManualClock::after(std::chrono::milliseconds delay, QObject* context,
                        std::function<void()> action) {
    add(std::chrono::duration<double>(delay).count(), 0, context, std::move(action));
}

void ManualClock::add(double delay, double interval, QObject* context,
                      std::function<void()> action) {
    timers_.push_back(Timer{context, elapsed_ + delay, interval, nextOrder_++, std::move(action)});
}

std::size_t ManualClock::pendingCount() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(timers_, [](const Timer& timer) { return !timer.context.isNull(); }));
}

void ManualClock::moveTo(double elapsed) {
    if (elapsed > elapsed_) {
        // Time only moves forward; a smaller elapsed value is ignored.
        now_ += Seconds(elapsed - elapsed_);
        elapsed_ = elapsed;
    }
}

bool ManualClock::fireNext(double limit) {
    std::erase_if(timers_, [](const Timer& timer) { return timer.context.isNull(); });
    auto earliest = std::ranges::min_element(timers_, [](const Timer& a, const Timer& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    if (earliest == timers_.end() || earliest->due > limit) {
        return false;
    }
    moveTo(earliest->due);
    // The action is copied because the erase below invalidates the iterator, and the action may
    // itself add timers.
    std::function<void()> action = earliest->action;
    if (earliest->interval > 0) {
        // A repeating timer is rescheduled before its action runs.
        earliest->due += earliest->interval;
    } else {
        timers_.erase(earliest);
    }
    action();
    // Windows an action let go of (deleteLater) go now, as the event loop would let them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void ManualClock::advanceTo(Moment moment) {
    const double limit = elapsed_ + (moment - now_).count();
    while (fireNext(limit)) {
    }
    // The clock ends on the moment even when no timer was due at it.
    moveTo(limit);
}

bool ManualClock::advanceUntil(const std::function<bool()>& done, Seconds seconds) {
    const double limit = elapsed_ + seconds.count();
    while (!done()) {
        if (!fireNext(limit)) {
            // With nothing left due inside the limit, the clock moves to the limit and reports
            // whether done now holds.
            moveTo(limit);
            return done();
        }
    }
    return true;
}

} // namespace vesperlock::test

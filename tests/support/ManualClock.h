#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

namespace vesperlock::test {

// Virtual time: timers fire only when a test moves the clock on, in the order they fall due, so
// a whole night (or a 64-second self-verification) runs in milliseconds. A timer whose context
// object is gone never fires, as with Qt's own timers.
class ManualClock : public platform::Clock {
public:
    // 2024-01-15 12:00:00 UTC.
    static constexpr Moment noon{Seconds(1705320000.0)};

    explicit ManualClock(Moment start = noon) : now_(start) {}

    Moment now() const override { return now_; }
    Elapsed elapsed() const override { return Elapsed(Seconds(elapsed_)); }
    void every(std::chrono::milliseconds interval, QObject* context,
               std::function<void()> action) override;
    void after(std::chrono::milliseconds delay, QObject* context,
               std::function<void()> action) override;

    // Sets the wall clock to `moment` without firing anything or counting elapsed time (the
    // system clock was set).
    void setNow(Moment moment) { now_ = moment; }
    // Moves on by `seconds`, firing every timer that falls due on the way.
    void advance(Seconds seconds) { advanceTo(now_ + seconds); }
    void advanceTo(Moment moment);
    // Moves on timer by timer until `done` holds after a firing, for at most `seconds`; whether
    // it came to hold.
    bool advanceUntil(const std::function<bool()>& done, Seconds seconds);
    // Timers that would still fire.
    std::size_t pendingCount() const;

private:
    struct Timer {
        QPointer<QObject> context;
        double due = 0;      // elapsed time
        double interval = 0; // 0: fires once
        std::uint64_t order = 0;
        std::function<void()> action;
    };
    void add(double delay, double interval, QObject* context, std::function<void()> action);
    // Fires the earliest timer due at or before the elapsed time `limit`; false when none is.
    bool fireNext(double limit);

    // Timers are due on elapsed time, as Qt's are on the monotonic clock.
    void moveTo(double elapsed);

    Moment now_;
    double elapsed_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Timer> timers_;
};

} // namespace vesperlock::test

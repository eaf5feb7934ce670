#pragma once

#include "platform/EventLoop.h"
#include "platform/fake/FakeTimer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesperlock::platform::fake {

// A virtual clock with a main loop. Nothing happens on its own: advance() moves the clock and
// fires every timer and task that falls due, in deadline order (equal deadlines in the order the
// timers and tasks were created), each at its own deadline: now() reads that deadline while its
// action runs. Work scheduled by an action is honoured within the same advance() when it falls due
// in time. A repeating timer re-arms at deadline + interval. After halt() (the application
// terminated) nothing fires any more.
class FakeEventLoop final : public EventLoop {
public:
    // Foundation's smallest timer interval; shorter ones are raised to it.
    static constexpr double minimumInterval = 0.0001;
    // 2024-01-15 12:00:00 UTC, a plain weekday noon.
    static constexpr double defaultStart = 1705320000.0;

    double now() const override { return now_; }
    std::unique_ptr<Timer> scheduleRepeating(double intervalSeconds,
                                             std::function<void()> action) override;
    void scheduleAfter(double delaySeconds, std::function<void()> action) override;

    // Sets the clock (seconds since the epoch) without firing anything.
    void setNow(double moment) { now_ = moment; }
    // Moves the clock forward by `seconds`, firing what falls due on the way.
    void advance(double seconds);
    // Moves the clock to `moment` (not backwards), firing what falls due on the way.
    void advanceTo(double moment);
    // Fires the earliest pending work if it falls due no later than `limit`; false if none did.
    bool fireNext(double limit);

    // Stops all firing for good; the clock still moves.
    void halt() { halted_ = true; }
    bool halted() const { return halted_; }

    // Pending timers and tasks (cancelled timers are not counted), and the earliest deadline.
    std::size_t pendingCount() const;
    std::optional<double> nextDeadline() const;
    // How many actions have run so far.
    std::uint64_t firedCount() const { return fired_; }

private:
    std::shared_ptr<ScheduledWork> arm(double deadline, double interval,
                                       std::function<void()> action);
    std::vector<std::shared_ptr<ScheduledWork>>::iterator earliest();

    double now_ = defaultStart;
    bool halted_ = false;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t fired_ = 0;
    std::vector<std::shared_ptr<ScheduledWork>> pending_;
};

} // namespace vesperlock::platform::fake

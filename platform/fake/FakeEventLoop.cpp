/*
 * Every timer and delayed task becomes a shared ScheduledWork in one pending list. fireNext picks
 * the earliest by deadline, then by creation order, runs it, and re-arms or drops it; advanceTo
 * calls fireNext until nothing falls due by the target moment. Records marked cancelled are
 * skipped and pruned.
 */
#include "platform/fake/FakeEventLoop.h"

#include <algorithm>

namespace vesperlock::platform::fake {

std::unique_ptr<Timer> FakeEventLoop::scheduleRepeating(double intervalSeconds,
                                                        std::function<void()> action) {
    // An interval of 0 becomes 0.0001, so a repeating timer never re-arms at the deadline it just
    // fired at.
    double interval = std::max(intervalSeconds, minimumInterval);
    return std::make_unique<FakeTimer>(arm(now_ + interval, interval, std::move(action)));
}

void FakeEventLoop::scheduleAfter(double delaySeconds, std::function<void()> action) {
    // Interval 0 marks one-shot work; a negative delay falls due at the current time.
    arm(now_ + std::max(delaySeconds, 0.0), 0, std::move(action));
}

std::shared_ptr<ScheduledWork> FakeEventLoop::arm(double deadline, double interval,
                                                  std::function<void()> action) {
    auto work = std::make_shared<ScheduledWork>();
    work->deadline = deadline;
    work->interval = interval;
    // Ties between equal deadlines go to the work created first.
    work->order = nextOrder_++;
    work->action = std::move(action);
    pending_.push_back(work);
    return work;
}

std::vector<std::shared_ptr<ScheduledWork>>::iterator FakeEventLoop::earliest() {
    // Pruning before the search keeps cancelled work from firing and from filling the list.
    std::erase_if(pending_, [](const auto& work) { return work->cancelled; });
    return std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
        return a->deadline < b->deadline || (a->deadline == b->deadline && a->order < b->order);
    });
}

bool FakeEventLoop::fireNext(double limit) {
    if (halted_) {
        return false;
    }
    auto next = earliest();
    if (next == pending_.end() || (*next)->deadline > limit) {
        return false;
    }
    // Keep the work alive while its action runs, even if the action drops its timer.
    std::shared_ptr<ScheduledWork> work = *next;
    if (work->interval > 0) {
        // max keeps the clock from moving back for overdue work, as after setNow moved past its
        // deadline.
        now_ = std::max(now_, work->deadline);
        // Re-armed from the deadline, not from now: deadline 10, interval 5, fired at 12, next
        // deadline 15.
        work->deadline += work->interval;
    } else {
        // Erased before the action runs, since an action that schedules work can reallocate
        // pending_ and invalidate next.
        pending_.erase(next);
        now_ = std::max(now_, work->deadline);
    }
    ++fired_;
    // A copy, so that an action that cancels or replaces itself does not destroy what runs.
    auto action = work->action;
    action();
    return true;
}

void FakeEventLoop::advance(double seconds) {
    advanceTo(now_ + std::max(seconds, 0.0));
}

void FakeEventLoop::advanceTo(double moment) {
    while (fireNext(moment)) {
    }
    // With nothing left to fire, the clock still lands on moment, or stays put if moment lies
    // behind it.
    now_ = std::max(now_, moment);
}

std::size_t FakeEventLoop::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(
        pending_.begin(), pending_.end(), [](const auto& work) { return !work->cancelled; }));
}

std::optional<double> FakeEventLoop::nextDeadline() const {
    std::optional<double> result;
    for (const auto& work : pending_) {
        if (!work->cancelled && (!result || work->deadline < *result)) {
            result = work->deadline;
        }
    }
    return result;
}

} // namespace vesperlock::platform::fake

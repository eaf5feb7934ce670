#pragma once

#include "platform/Timer.h"

#include <functional>
#include <memory>

namespace vesperlock::platform::fake {

// One pending piece of timed work of the fake event loop: a repeating timer or a delayed task.
struct ScheduledWork {
    double deadline = 0;
    double interval = 0;     // 0 for a one-shot task
    std::uint64_t order = 0; // breaks ties between equal deadlines: first created, first fired
    std::function<void()> action;
    bool cancelled = false;
};

// A repeating timer of the fake event loop; destroying it cancels its work, even from inside its
// own action.
class FakeTimer final : public Timer {
public:
    explicit FakeTimer(std::shared_ptr<ScheduledWork> work) : work_(std::move(work)) {}
    ~FakeTimer() override { work_->cancelled = true; }

    double interval() const { return work_->interval; }
    double nextDeadline() const { return work_->deadline; }

private:
    std::shared_ptr<ScheduledWork> work_;
};

} // namespace vesperlock::platform::fake

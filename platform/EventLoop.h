#pragma once

#include "platform/Interface.h"
#include "platform/Timer.h"

#include <functional>
#include <memory>

namespace vesperlock::platform {

// The clock and the main loop's timed work. Every callback runs on the main thread.
class EventLoop : public Interface {
public:
    // The current moment: seconds since the Unix epoch, as the system clock reads it.
    virtual double now() const = 0;
    // Runs `action` about every `intervalSeconds`, until the returned timer is destroyed.
    virtual std::unique_ptr<Timer> scheduleRepeating(double intervalSeconds,
                                                     std::function<void()> action) = 0;
    // Runs `action` once, no earlier than `delaySeconds` from now. The task keeps what it captures.
    virtual void scheduleAfter(double delaySeconds, std::function<void()> action) = 0;
};

} // namespace vesperlock::platform

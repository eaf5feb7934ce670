#pragma once

#include "core/Moment.h"

#include <chrono>
#include <functional>

class QObject;

namespace vesperlock::platform {

// The one source of time and timers for the logic: the real clock runs on Qt's timers, tests
// drive a manual one through a whole night in virtual time. Every timer is bound to a context
// object and dies with it, as QTimer::singleShot's context does.
class Clock {
public:
    virtual ~Clock() = default;

    // The wall clock: what the bedtime window is judged on.
    virtual Moment now() const = 0;
    // Seconds elapsed since some fixed start, suspend included, whatever the wall clock does:
    // what grace periods and previews are measured on.
    virtual Elapsed elapsed() const = 0;
    // Both, read together.
    Instant instant() const { return Instant{now(), elapsed()}; }
    // Calls `action` every `interval` until `context` is destroyed.
    virtual void every(std::chrono::milliseconds interval, QObject* context,
                       std::function<void()> action) = 0;
    // Calls `action` once, no earlier than `delay` from now, unless `context` is destroyed first.
    virtual void after(std::chrono::milliseconds delay, QObject* context,
                       std::function<void()> action) = 0;
};

} // namespace vesperlock::platform

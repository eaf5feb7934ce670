/*
 * Implements `platform::Clock` with the system wall clock for `now`, the boot-time clock for
 * `elapsed`, and Qt timers for `every` and `after`.
 */
#pragma once

#include "platform/Clock.h"

namespace vesperlock {

// The wall clock and Qt's timers.
class SystemClock : public platform::Clock {
public:
    Moment now() const override;
    Elapsed elapsed() const override;
    void every(std::chrono::milliseconds interval, QObject* context,
               std::function<void()> action) override;
    void after(std::chrono::milliseconds delay, QObject* context,
               std::function<void()> action) override;
};

} // namespace vesperlock

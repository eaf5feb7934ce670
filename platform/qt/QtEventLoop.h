/*
 * Declares the Qt event loop. now() reads the clock, the schedule calls put work on Qt's main
 * loop, and context_ owns the pending single shots, so destroying the loop cancels those not yet
 * fired.
 */
#pragma once

#include "platform/EventLoop.h"

#include <QObject>

namespace vesperlock::platform::qt {

// The system clock and Qt's main loop timers.
class QtEventLoop : public platform::EventLoop {
public:
    double now() const override;
    std::unique_ptr<platform::Timer> scheduleRepeating(double intervalSeconds,
                                                       std::function<void()> action) override;
    void scheduleAfter(double delaySeconds, std::function<void()> action) override;

private:
    QObject context_;
};

} // namespace vesperlock::platform::qt

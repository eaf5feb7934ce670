#pragma once

#include "platform/Timer.h"

#include <QTimer>

#include <functional>

namespace vesperlock::platform::qt {

// A repeating QTimer on the main loop; destroying it stops it.
class QtTimer : public platform::Timer {
public:
    QtTimer(double intervalSeconds, std::function<void()> action);

private:
    QTimer timer_;
};

} // namespace vesperlock::platform::qt

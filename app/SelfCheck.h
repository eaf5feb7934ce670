#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <string_view>

namespace vesperlock {

class Overlay;

// The self-verification run ("--verify"): with the overlay up, types the code into it as a user
// would, checks that the grace period keeps the screens free and that the overlay comes back
// when it ends, then prints "VERIFIED" and finishes. A requirement that fails is reported on
// standard error and finishes the run at once with a failure status.
class SelfCheck : public QObject {
    Q_OBJECT
public:
    // The code typed into the overlay; the configuration of a verification run holds its digest.
    static constexpr std::string_view code = "cjnxhzjv-uzqavjro";
    static constexpr int failureStatus = 1;

    // The clock and the overlay must outlive the check.
    SelfCheck(platform::Clock& clock, Overlay& overlay, QObject* parent = nullptr);

    // Schedules the steps: the code at 2 seconds, the grace at 30 and the overlay's return at 64,
    // so that a grace period of one minute has ended.
    void start();

signals:
    void finished(int status);

private:
    void enterCode();
    void checkGraceHolds();
    void checkOverlayReturns();
    // Every screen has its window, exactly over it, as the window system reports it.
    bool everyScreenCovered() const;
    // false (after reporting and finishing the run) when `holds` is false.
    bool require(bool holds, std::string_view requirement);

    platform::Clock& clock_;
    Overlay& overlay_;
    bool unlocked_ = false;
    bool failed_ = false;
};

} // namespace vesperlock

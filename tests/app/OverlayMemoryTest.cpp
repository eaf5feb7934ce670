#include "app/ProcessSetup.h"
#include "overlay/Overlay.h"
#include "overlay/OverlayWindow.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vesperlock::test {
namespace {

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// One night's worth of showing and hiding, and more: the overlay up on both screens with its
// backdrops painted, then gone.
void cycle(Overlay& overlay) {
    overlay.show();
    QElapsedTimer timer;
    timer.start();
    const auto painted = [&overlay] {
        for (const OverlayWindow* window : overlay.windows()) {
            if (!window->windowHandle() || !window->windowHandle()->isExposed()) {
                return false;
            }
        }
        return true;
    };
    while (!painted() && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The blur's result comes back through the event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    overlay.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // As the program does once the windows are gone.
    ProcessSetup::releaseFreedMemory();
}

TEST(OverlayMemoryTest, AHundredShowsAndHidesLeaveNoMoreResidentThanTheFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back on purpose";
#endif
    ProcessSetup::tuneAllocator();
    ManualClock clock{Moment(Seconds(1705362330.0))};
    CapturedOutput output;
    Overlay overlay{clock};
    cycle(overlay);
    const long afterFirst = residentKilobytes();
    for (int i = 1; i < 100; ++i) {
        cycle(overlay);
    }
    const long afterHundredth = residentKilobytes();
    ASSERT_GT(afterFirst, 0);
    // Two screens' windows, grabs and blurs come to several megabytes, and leaving the
    // allocator's per-thread cache resident drifted upwards by 40 kB or more over the hundred;
    // what is left varies by a page or two either way with the timing of the worker threads.
    constexpr long slackKilobytes = 16;
    EXPECT_LE(afterHundredth, afterFirst + slackKilobytes)
        << "after the first cycle " << afterFirst << " kB, after the hundredth " << afterHundredth
        << " kB";
}

} // namespace
} // namespace vesperlock::test

#pragma once

#include "overlay/Overlay.h"
#include "overlay/OverlayWindow.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vesperlock::test {

using namespace std::chrono_literals;

// An overlay on the offscreen desktop's two screens (1280x800 primary, 800x600 to its right), in
// a fixed time zone, with its output captured.
class OverlayTest : public ::testing::Test {
protected:
    // 2024-01-15 23:45:30 UTC.
    static constexpr Moment lateEvening{Seconds(1705362330.0)};

    OverlayTest() { environment.set("TZ", "UTC0"); }
    ~OverlayTest() override {
        overlay.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    OverlayWindow& window(std::size_t index) { return *overlay.windows().at(index); }
    // Types `code` into the field and presses Return, as the user does.
    void enter(const QString& code) {
        QLineEdit* field = overlay.field();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Lets the event loop run until `holds` or about two seconds have passed.
    static bool eventually(const std::function<bool()>& holds) {
        QElapsedTimer timer;
        timer.start();
        while (!holds() && timer.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return holds();
    }
    // What the controller's tick does while the overlay is up.
    void tick() {
        overlay.refreshClock();
        overlay.hold();
    }
    static int overlayWindowsAlive() {
        int alive = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            alive += qobject_cast<OverlayWindow*>(widget) != nullptr ? 1 : 0;
        }
        return alive;
    }

    ScopedEnvironment environment;
    ManualClock clock{lateEvening};
    CapturedOutput output;
    Overlay overlay{clock};
};

} // namespace vesperlock::test

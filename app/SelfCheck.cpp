/*
 * Runs a timed self-verification. `start` schedules three steps on the injected clock, at 2, 30
 * and 64 seconds after the call. Each step checks the overlay's windows through `require`. On the
 * first false condition, `require` sets `failed_`, writes an error line and emits `finished` with
 * `failureStatus`, so every later step returns at once. `enterCode` sets `unlocked_` only after
 * all its checks pass. The last step requires `unlocked_` before it prints the VERIFIED line and
 * emits status 0.
 */
#include "app/SelfCheck.h"

#include "core/OutputLine.h"
#include "overlay/Overlay.h"
#include "overlay/OverlayWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <string>

namespace vesperlock {

using namespace std::chrono_literals;

SelfCheck::SelfCheck(platform::Clock& clock, Overlay& overlay, QObject* parent)
    : QObject(parent), clock_(clock), overlay_(overlay) {}

void SelfCheck::start() {
    // All three delays count from this call, not from one another.
    clock_.after(2s, this, [this] { enterCode(); });
    clock_.after(30s, this, [this] { checkGraceHolds(); });
    clock_.after(64s, this, [this] { checkOverlayReturns(); });
}

// Callers chain the negated result with `||`, so evaluation stops at the first failure. For
// example, no windows at 2 seconds reports only "overlay shown at 2 seconds" and finishes once.
bool SelfCheck::require(bool holds, std::string_view requirement) {
    if (holds) {
        return true;
    }
    failed_ = true;
    writeErrorLine("VERIFY FAILED: " + std::string(requirement));
    emit finished(failureStatus);
    return false;
}

bool SelfCheck::everyScreenCovered() const {
    // Each window where the window system reports it, against its screen: a window manager that
    // put one elsewhere leaves a monitor free however many windows there are.
    const std::vector<OverlayWindow*>& windows = overlay_.windows();
    // Both conditions are needed. With two screens and one window the check fails even if that
    // window covers its screen.
    return windows.size() == static_cast<std::size_t>(QGuiApplication::screens().size()) &&
           std::ranges::all_of(windows,
                               [](const OverlayWindow* window) { return window->covers(); });
}

void SelfCheck::enterCode() {
    if (failed_) {
        return;
    }
    if (!require(!overlay_.windows().empty(), "overlay shown at 2 seconds") ||
        !require(!QGuiApplication::screens().isEmpty(), "a screen attached at 2 seconds") ||
        !require(everyScreenCovered(), "every screen covered exactly at 2 seconds")) {
        return;
    }
    // With no field nothing is typed, and the following check that the windows are gone decides
    // the step.
    if (QLineEdit* field = overlay_.field()) {
        // Through the field, as a user types it: the text, then Return.
        field->setText(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // `sendEvent` delivers synchronously, so whatever the field does on Return has already run
        // when the windows are checked next.
        QCoreApplication::sendEvent(field, &press);
    }
    if (!require(overlay_.windows().empty(), "overlay hidden after the code was entered")) {
        return;
    }
    unlocked_ = true;
}

void SelfCheck::checkGraceHolds() {
    if (failed_) {
        return;
    }
    // The result is not needed: a failure has already finished the run.
    require(overlay_.windows().empty(), "overlay hidden at 30 seconds (grace period running)");
}

void SelfCheck::checkOverlayReturns() {
    if (failed_) {
        return;
    }
    if (!require(unlocked_, "code accepted at 2 seconds") ||
        !require(!overlay_.windows().empty(), "overlay shown again at 64 seconds") ||
        !require(everyScreenCovered(), "every screen covered exactly at 64 seconds")) {
        return;
    }
    // This is the count `everyScreenCovered` has just matched against the windows.
    const auto screenCount = QGuiApplication::screens().size();
    writeOutputLine("VERIFIED allScreens=" + std::to_string(screenCount) +
                    " passcode=true graceExpiry=true");
    emit finished(0);
}

} // namespace vesperlock

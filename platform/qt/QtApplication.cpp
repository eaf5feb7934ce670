#include "platform/qt/QtApplication.h"

#include "platform/ApplicationDelegate.h"
#include "platform/qt/QtWindowSystem.h"

#include <QApplication>
#include <QTimer>

namespace vesperlock::platform::qt {

QtApplication::QtApplication(QtWindowSystem& windowSystem) : windowSystem_(windowSystem) {}

int QtApplication::run() {
    // The launch call comes from inside the running loop, as the first thing it does.
    QTimer::singleShot(0, &context_, [this] {
        if (delegate_) {
            delegate_->applicationDidFinishLaunching();
        }
    });
    return QApplication::exec();
}

void QtApplication::activate(bool /*ignoringOtherApps*/) {
    // X11 has one way to ask for the focus: activate the window that should have it.
    windowSystem_.activateFrontWindow();
}

void QtApplication::terminate(int status) {
    QApplication::exit(status);
}

} // namespace vesperlock::platform::qt

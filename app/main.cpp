// The entry point: the only place that picks the desktop binding (Qt on Linux).
#include "app/AppDelegate.h"
#include "platform/qt/QtDesktop.h"

int main(int argc, char** argv) {
    vesperlock::platform::qt::QtDesktop desktop(argc, argv);
    desktop.application().setAccessoryActivationPolicy();
    vesperlock::AppDelegate delegate(desktop);
    desktop.application().setDelegate(&delegate);
    // Runs until the application terminates; a failed self-verification ends it non-zero.
    const int status = desktop.application().run();
    desktop.application().setDelegate(nullptr);
    return status;
}

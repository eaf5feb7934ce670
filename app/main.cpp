// The entry point: the only place that picks the desktop binding (Qt on Linux).
#include "app/AppDelegate.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtSingleInstance.h"

#include <optional>

int main(int argc, char** argv) {
    vesperlock::platform::qt::QtDesktop desktop(argc, argv);
    desktop.application().setAccessoryActivationPolicy();
    vesperlock::AppDelegate delegate(desktop);

    // One running instance per user and configuration file: a later start opens the running
    // one's settings window (unless the overlay is up) and ends. Self-verification runs beside it.
    using vesperlock::platform::qt::QtSingleInstance;
    std::optional<QtSingleInstance> instance;
    if (!delegate.verify()) {
        const auto& environment = desktop.environment();
        if (const auto socket =
                QtSingleInstance::socketPath(vesperlock::AppDelegate::configURL(environment),
                                             environment.variable("XDG_RUNTIME_DIR"))) {
            instance.emplace(*socket);
            // While the overlay is up it alone takes the keyboard: a settings window opened
            // beneath it would take the keys meant for the code field.
            const auto showSettings = [&delegate] {
                if (delegate.overlay().windows().empty()) {
                    delegate.showSettings();
                }
            };
            if (instance->claim(showSettings) == QtSingleInstance::Claim::HandedOver) {
                return 0;
            }
        }
    }

    desktop.application().setDelegate(&delegate);
    // Runs until the application terminates; a failed self-verification ends it non-zero.
    const int status = desktop.application().run();
    desktop.application().setDelegate(nullptr);
    return status;
}

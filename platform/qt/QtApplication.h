#pragma once

#include "platform/Application.h"

#include <QObject>

namespace vesperlock::platform::qt {

class QtWindowSystem;

// The QApplication as the one application object: a tray-only application whose loop runs until
// terminate().
class QtApplication : public platform::Application {
public:
    explicit QtApplication(QtWindowSystem& windowSystem);

    // Nothing to do on Linux: an application without ordinary windows has no taskbar entry, and
    // the last window closing does not end it.
    void setAccessoryActivationPolicy() override {}
    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    int run() override;
    void activate(bool ignoringOtherApps) override;
    void terminate(int status) override;

private:
    QtWindowSystem& windowSystem_;
    ApplicationDelegate* delegate_ = nullptr;
    QObject context_;
};

} // namespace vesperlock::platform::qt

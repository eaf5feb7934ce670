#pragma once

#include "platform/Interface.h"

namespace vesperlock::platform {

class ApplicationDelegate;

// The one application object of the process.
class Application : public Interface {
public:
    // No dock icon and no application menu: the status item is the application's only presence.
    virtual void setAccessoryActivationPolicy() = 0;
    // The delegate gets applicationDidFinishLaunching once run() has started the loop. Not owned.
    virtual void setDelegate(ApplicationDelegate* delegate) = 0;
    // Processes events, timers and delayed tasks on the calling thread until terminate(); returns
    // the status given to terminate().
    virtual int run() = 0;
    // Makes this application the active one, taking focus from the application that was active.
    virtual void activate(bool ignoringOtherApps) = 0;
    // Ends the application normally: run() returns `status` (0 for an ordinary quit).
    virtual void terminate(int status) = 0;
};

} // namespace vesperlock::platform

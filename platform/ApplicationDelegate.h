#pragma once

#include "platform/Interface.h"

namespace vesperlock::platform {

// Receives the application's launch call.
class ApplicationDelegate : public Interface {
public:
    // Called once, on the main thread, after the event loop has started.
    virtual void applicationDidFinishLaunching() = 0;
};

} // namespace vesperlock::platform

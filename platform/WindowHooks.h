#pragma once

#include "platform/Interface.h"
#include "platform/KeyEvent.h"

namespace vesperlock::platform {

// Behaviour a window subclass adds to a platform window.
class WindowHooks : public Interface {
public:
    // Whether the window may become the key window (receive typing). Borderless windows need true.
    virtual bool canBecomeKey() const = 0;
    virtual bool canBecomeMain() const = 0;
    // Sees every key press that may be a key equivalent (every press with the primary modifier)
    // while the window is key, before anything else. true: handled; false: the window's standard
    // handling goes on.
    virtual bool performKeyEquivalent(const KeyEvent& event) = 0;
};

} // namespace vesperlock::platform

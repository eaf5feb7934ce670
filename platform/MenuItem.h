#pragma once

#include "platform/Interface.h"

#include <string>

namespace vesperlock::platform {

// One command of a menu. Choosing it, or pressing its key equivalent with the primary modifier
// while the menu is open, runs the action it was made with.
class MenuItem : public Interface {
public:
    virtual std::string title() const = 0;
    // Replaces the title shown in the menu.
    virtual void setTitle(std::string title) = 0;
    // The key that, with the primary modifier, chooses the item ("" for none).
    virtual std::string keyEquivalent() const = 0;
};

} // namespace vesperlock::platform

#pragma once

#include "platform/Interface.h"
#include "platform/MenuItem.h"

#include <memory>
#include <vector>

namespace vesperlock::platform {

// A plain list of menu items.
class Menu : public Interface {
public:
    // Appends the item; items keep the order in which they were added.
    virtual void addItem(std::unique_ptr<MenuItem> item) = 0;
    // The items in order; the first one added comes first.
    virtual std::vector<MenuItem*> items() const = 0;
};

} // namespace vesperlock::platform

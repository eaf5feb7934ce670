#include "platform/fake/FakeMenuItem.h"

namespace vesperlock::platform::fake {

void FakeMenuItem::choose() {
    ++chosen_;
    if (action_) {
        // A copy: the action may rebuild the menu that owns this item.
        auto action = action_;
        action();
    }
}

} // namespace vesperlock::platform::fake

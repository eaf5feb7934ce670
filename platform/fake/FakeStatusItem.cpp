/*
 * The destructor passes the item to onDestroy_ when one is set.
 */
#include "platform/fake/FakeStatusItem.h"

namespace vesperlock::platform::fake {

FakeStatusItem::~FakeStatusItem() {
    if (onDestroy_) {
        onDestroy_(this);
    }
}

} // namespace vesperlock::platform::fake

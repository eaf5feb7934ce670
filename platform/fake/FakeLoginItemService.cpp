/*
 * Counts each call and answers from the stored status. While a failure is set, register or
 * unregister returns that description and leaves the status alone; otherwise the status becomes
 * Enabled or NotRegistered.
 */
#include "platform/fake/FakeLoginItemService.h"

namespace vesperlock::platform::fake {

LoginItemStatus FakeLoginItemService::status() const {
    // statusCalls_ is mutable, so this const query can still count.
    ++statusCalls_;
    return status_;
}

std::optional<PlatformError> FakeLoginItemService::registerItem() {
    ++registerCalls_;
    if (registerFailure_) {
        return PlatformError{*registerFailure_};
    }
    status_ = LoginItemStatus::Enabled;
    return std::nullopt;
}

std::optional<PlatformError> FakeLoginItemService::unregisterItem() {
    ++unregisterCalls_;
    if (unregisterFailure_) {
        return PlatformError{*unregisterFailure_};
    }
    status_ = LoginItemStatus::NotRegistered;
    return std::nullopt;
}

} // namespace vesperlock::platform::fake

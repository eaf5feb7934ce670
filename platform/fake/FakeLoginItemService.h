#pragma once

#include "platform/LoginItemService.h"

#include <optional>
#include <string>

namespace vesperlock::platform::fake {

// The login item: a status the test sets, registration that succeeds (and sets Enabled) or fails
// with a given description while a failure is set, and counts of every call.
class FakeLoginItemService final : public LoginItemService {
public:
    LoginItemStatus status() const override;
    std::optional<PlatformError> registerItem() override;
    std::optional<PlatformError> unregisterItem() override;

    void setStatus(LoginItemStatus status) { status_ = status; }
    // While set, registerItem() / unregisterItem() fail with this description and change nothing.
    void setRegisterFailure(std::optional<std::string> description) {
        registerFailure_ = std::move(description);
    }
    void setUnregisterFailure(std::optional<std::string> description) {
        unregisterFailure_ = std::move(description);
    }

    int statusCalls() const { return statusCalls_; }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }

private:
    LoginItemStatus status_ = LoginItemStatus::NotRegistered;
    std::optional<std::string> registerFailure_;
    std::optional<std::string> unregisterFailure_;
    mutable int statusCalls_ = 0;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};

} // namespace vesperlock::platform::fake

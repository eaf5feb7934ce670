#pragma once

#include "platform/Interface.h"
#include "platform/PlatformError.h"

#include <optional>

namespace vesperlock::platform {

enum class LoginItemStatus { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

// The login item that starts this application when the user logs in.
class LoginItemService : public Interface {
public:
    virtual LoginItemStatus status() const = 0;
    // Registers the application to start at login; none on success.
    virtual std::optional<PlatformError> registerItem() = 0;
    // Removes that registration; none on success.
    virtual std::optional<PlatformError> unregisterItem() = 0;
};

} // namespace vesperlock::platform
